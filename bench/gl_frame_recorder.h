// TGLFrameRecorder: one frame of 2D drawing recorded as plain quads and texts, and replayed
// bare. While a recording runs, the immediate-mode entry points the GUI draws with (glBegin,
// glEnd, glVertex2f/3f, glTexCoord2f, glColor3f/4f, glRasterPos2f, glCallLists) pass through the
// recorder on their way to GL, so whatever a frame draws is caught: each primitive with its
// vertices in window pixels (the model-view matrix applied), texture coordinates, colours, bound
// texture and blending and scissor state; each text with its position, raster colour and font
// (found by its glyph lists). Replay draws the list with plain GL and the fonts' TextOut under
// the 2D projection of a Width x Height area, without lighting, culling and depth test, setting
// the recorded state only where it changes.
//
// libepoxy keeps every entry point in a global pointer that it resolves on the first call; the
// recorder makes those first calls itself before it swaps the pointers, and puts them back
// afterwards. Bench code only; main thread.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/gui_root_component.h"
#include "platform/gl_window_font.h"

namespace qorvex::bench {

class TGLFrameRecorder {
 public:
  struct TState {
    GLuint Texture = 0;  // 0: texturing off
    bool Blend = false;
    GLint BlendSource = GL_ONE, BlendDestination = GL_ZERO;
    bool Scissor = false;
    std::array<GLint, 4> ScissorBox{};
    bool operator==(const TState&) const = default;
  };
  struct TVertex {
    float S, T;
    std::array<float, 4> Colour;
    float X, Y;
  };
  // A primitive (Text empty) or a text (Font set).
  struct TItem {
    TState State;
    GLenum Mode = GL_QUADS;
    std::vector<TVertex> Vertices;
    const TGLWindowFont* Font = nullptr;
    std::string Text;
    float TextX = 0, TextY = 0;
    std::array<float, 4> TextColour{};
  };

  // Fonts: those the frame's texts may use; Height: the render area's height in pixels.
  TGLFrameRecorder(std::vector<const TGLWindowFont*> Fonts, int32_t Width, int32_t Height)
      : fonts_(std::move(Fonts)), width_(Width), height_(Height) {}

  // Records what Draw draws. Throws std::runtime_error for drawing the recorder cannot replay.
  template <class TDraw>
  void Record(TDraw Draw) {
    Prime();
    items_.clear();
    active_ = this;
    Swap();
    try {
      Draw();
    } catch (...) {
      Swap();
      active_ = nullptr;
      throw;
    }
    Swap();
    active_ = nullptr;
    // A position set for a text of no drawable glyphs draws nothing.
    std::erase_if(items_, [](const TItem& Item) { return Item.Font == nullptr && Item.Vertices.empty(); });
    if (!error_.empty()) throw std::runtime_error(error_);
  }

  // Draws the recorded list.
  void Replay() const {
    qorvex::TDGL_Framework_GUIRootComponent::SetupOrtho2D(width_, height_);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    TState Current;
    Apply(Current);
    std::array<float, 4> Colour{-1, -1, -1, -1};
    for (const TItem& Item : items_) {
      if (!(Item.State == Current)) {
        Current = Item.State;
        Apply(Current);
      }
      if (Item.Font != nullptr) {
        TGLWindowFont& Font = const_cast<TGLWindowFont&>(*Item.Font);
        Font.Color = {Item.TextColour[0], Item.TextColour[1], Item.TextColour[2], Item.TextColour[3]};
        Font.TextOut(Item.Text, Item.TextX, Item.TextY);
        Colour = Item.TextColour;
        continue;
      }
      glBegin(Item.Mode);
      for (const TVertex& V : Item.Vertices) {
        if (V.Colour != Colour) {
          Colour = V.Colour;
          glColor4f(Colour[0], Colour[1], Colour[2], Colour[3]);
        }
        glTexCoord2f(V.S, V.T);
        glVertex2f(V.X, V.Y);
      }
      glEnd();
    }
  }

  const std::vector<TItem>& Items() const { return items_; }
  size_t TextCount() const {
    size_t Count = 0;
    for (const TItem& Item : items_) Count += Item.Font != nullptr;
    return Count;
  }

 private:
  using TBegin = void(GLAPIENTRY*)(GLenum);
  using TEnd = void(GLAPIENTRY*)();
  using TFloat2 = void(GLAPIENTRY*)(GLfloat, GLfloat);
  using TFloat3 = void(GLAPIENTRY*)(GLfloat, GLfloat, GLfloat);
  using TFloat4 = void(GLAPIENTRY*)(GLfloat, GLfloat, GLfloat, GLfloat);
  using TCallLists = void(GLAPIENTRY*)(GLsizei, GLenum, const void*);

  struct TEntryPoints {
    TBegin Begin;
    TEnd End;
    TFloat2 Vertex2f;
    TFloat3 Vertex3f;
    TFloat2 TexCoord2f;
    TFloat3 Color3f;
    TFloat4 Color4f;
    TFloat2 RasterPos2f;
    TCallLists CallLists;
  };

  // The first call through each pointer resolves it; the point lands outside every viewport.
  static void Prime() {
    glColor4f(1, 1, 1, 1);
    glColor3f(1, 1, 1);
    glTexCoord2f(0, 0);
    glRasterPos2f(0, 0);
    glCallLists(0, GL_UNSIGNED_BYTE, nullptr);
    glBegin(GL_POINTS);
    glVertex2f(-1e6f, -1e6f);
    glVertex3f(-1e6f, -1e6f, 0);
    glEnd();
  }

  // Exchanges libepoxy's pointers with the recording ones (and back).
  void Swap() {
    if (!swapped_) {
      real_ = {epoxy_glBegin,      epoxy_glEnd,     epoxy_glVertex2f,    epoxy_glVertex3f,  epoxy_glTexCoord2f,
               epoxy_glColor3f,    epoxy_glColor4f, epoxy_glRasterPos2f, epoxy_glCallLists};
      epoxy_glBegin = &RecBegin;
      epoxy_glEnd = &RecEnd;
      epoxy_glVertex2f = &RecVertex2f;
      epoxy_glVertex3f = &RecVertex3f;
      epoxy_glTexCoord2f = &RecTexCoord2f;
      epoxy_glColor3f = &RecColor3f;
      epoxy_glColor4f = &RecColor4f;
      epoxy_glRasterPos2f = &RecRasterPos2f;
      epoxy_glCallLists = &RecCallLists;
    } else {
      epoxy_glBegin = real_.Begin;
      epoxy_glEnd = real_.End;
      epoxy_glVertex2f = real_.Vertex2f;
      epoxy_glVertex3f = real_.Vertex3f;
      epoxy_glTexCoord2f = real_.TexCoord2f;
      epoxy_glColor3f = real_.Color3f;
      epoxy_glColor4f = real_.Color4f;
      epoxy_glRasterPos2f = real_.RasterPos2f;
      epoxy_glCallLists = real_.CallLists;
    }
    swapped_ = !swapped_;
  }

  static TState QueryState() {
    TState State;
    if (glIsEnabled(GL_TEXTURE_2D)) {
      GLint Bound = 0;
      glGetIntegerv(GL_TEXTURE_BINDING_2D, &Bound);
      State.Texture = static_cast<GLuint>(Bound);
    }
    State.Blend = glIsEnabled(GL_BLEND) == GL_TRUE;
    glGetIntegerv(GL_BLEND_SRC, &State.BlendSource);
    glGetIntegerv(GL_BLEND_DST, &State.BlendDestination);
    State.Scissor = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    if (State.Scissor) glGetIntegerv(GL_SCISSOR_BOX, State.ScissorBox.data());
    return State;
  }

  static void Apply(const TState& State) {
    if (State.Texture != 0) {
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, State.Texture);
    } else {
      glDisable(GL_TEXTURE_2D);
    }
    if (State.Blend) {
      glEnable(GL_BLEND);
      glBlendFunc(static_cast<GLenum>(State.BlendSource), static_cast<GLenum>(State.BlendDestination));
    } else {
      glDisable(GL_BLEND);
    }
    if (State.Scissor) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(State.ScissorBox[0], State.ScissorBox[1], State.ScissorBox[2], State.ScissorBox[3]);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
  }

  static void GLAPIENTRY RecBegin(GLenum Mode) {
    TGLFrameRecorder& R = *active_;
    TItem Item;
    Item.State = QueryState();
    Item.Mode = Mode;
    glGetFloatv(GL_MODELVIEW_MATRIX, R.modelView_.data());
    glGetFloatv(GL_CURRENT_COLOR, R.colour_.data());
    std::array<float, 4> TexCoord{};
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, TexCoord.data());
    R.s_ = TexCoord[0];
    R.t_ = TexCoord[1];
    R.items_.push_back(std::move(Item));
    R.inPrimitive_ = true;
    R.textOpen_ = false;
    R.real_.Begin(Mode);
  }
  static void GLAPIENTRY RecEnd() {
    active_->inPrimitive_ = false;
    active_->real_.End();
  }
  static void GLAPIENTRY RecVertex3f(GLfloat X, GLfloat Y, GLfloat Z) {
    TGLFrameRecorder& R = *active_;
    const auto& M = R.modelView_;
    if (R.inPrimitive_) {
      R.items_.back().Vertices.push_back({R.s_, R.t_, R.colour_, M[0] * X + M[4] * Y + M[8] * Z + M[12],
                                          M[1] * X + M[5] * Y + M[9] * Z + M[13]});
    }
    R.real_.Vertex3f(X, Y, Z);
  }
  static void GLAPIENTRY RecVertex2f(GLfloat X, GLfloat Y) {
    RecVertex3f(X, Y, 0);
  }
  static void GLAPIENTRY RecTexCoord2f(GLfloat S, GLfloat T) {
    active_->s_ = S;
    active_->t_ = T;
    active_->real_.TexCoord2f(S, T);
  }
  static void GLAPIENTRY RecColor4f(GLfloat Red, GLfloat Green, GLfloat Blue, GLfloat Alpha) {
    active_->colour_ = {Red, Green, Blue, Alpha};
    active_->real_.Color4f(Red, Green, Blue, Alpha);
  }
  static void GLAPIENTRY RecColor3f(GLfloat Red, GLfloat Green, GLfloat Blue) {
    active_->colour_ = {Red, Green, Blue, 1};
    active_->real_.Color3f(Red, Green, Blue);
  }
  static void GLAPIENTRY RecRasterPos2f(GLfloat X, GLfloat Y) {
    TGLFrameRecorder& R = *active_;
    R.real_.RasterPos2f(X, Y);
    TItem Item;
    Item.State = QueryState();
    std::array<float, 4> Position{};
    glGetFloatv(GL_CURRENT_RASTER_POSITION, Position.data());
    glGetFloatv(GL_CURRENT_RASTER_COLOR, Item.TextColour.data());
    Item.TextX = Position[0];
    Item.TextY = static_cast<float>(R.height_) - Position[1];
    R.items_.push_back(std::move(Item));
    R.textOpen_ = true;
  }
  static void GLAPIENTRY RecCallLists(GLsizei Count, GLenum Type, const void* Lists) {
    TGLFrameRecorder& R = *active_;
    if (Count > 0) {
      GLint Base = 0;
      glGetIntegerv(GL_LIST_BASE, &Base);
      const TGLWindowFont* Font = nullptr;
      for (const TGLWindowFont* Candidate : R.fonts_) {
        if (Candidate->ListBase() - TGLWindowFont::kFirstGlyph == static_cast<GLuint>(Base)) Font = Candidate;
      }
      if (!R.textOpen_ || Type != GL_UNSIGNED_BYTE || Font == nullptr) {
        R.error_ = "glCallLists outside a text of a known font";
      } else {
        TItem& Text = R.items_.back();
        if (Text.Font != nullptr && Text.Font != Font) R.error_ = "one text in two fonts";
        Text.Font = Font;
        Text.Text.append(static_cast<const char*>(Lists), static_cast<size_t>(Count));
      }
    }
    R.real_.CallLists(Count, Type, Lists);
  }

  static inline TGLFrameRecorder* active_ = nullptr;

  std::vector<const TGLWindowFont*> fonts_;
  int32_t width_;
  int32_t height_;
  std::vector<TItem> items_;
  TEntryPoints real_{};
  bool swapped_ = false;
  bool inPrimitive_ = false;
  bool textOpen_ = false;
  std::array<float, 16> modelView_{};
  std::array<float, 4> colour_{};
  float s_ = 0, t_ = 0;
  std::string error_;
};

}  // namespace qorvex::bench

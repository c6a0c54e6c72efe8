#pragma once
// TMenuManager_Background: the drifting menu background of render mode 2. Two additive layers of
// the skin texture "animBack" sway, breathe and scroll slowly upwards; the menu manager calls
// Update and Draw each frame with the model-view matrix translated by (0, 0, -0.9), where the
// layers cover the view under a 72-degree projection.
//
// Texture 0 (a skin without "animBack") is bound as it is: GL then draws the layers untextured,
// in their colours. Main thread only; Draw needs the render context current.
#include <epoxy/gl.h>

#include "core/tobject.h"

namespace qorvex {

class TEngineHost;

class TMenuManager_Background : public TObject {
 public:
  // The field of view the layers are drawn with, in degrees.
  static constexpr double kFieldOfView = 72.0;

  // Host: the render window's field of view and projection; it outlives the background.
  explicit TMenuManager_Background(TEngineHost& Host) : host_(Host) {}

  // Texture := Value; the offsets and Time become 0.
  void Init(GLuint Value);
  // The layers' offsets at TotalTime (seconds); Time := TotalTime in milliseconds.
  void Update(double TotalTime);
  // Both layers at Time, under the 72-degree projection, which is set back afterwards; the GL
  // attributes and the model-view matrix are left as they were.
  void Draw();
  // The second layer's brightness at T milliseconds: 0.1 to 1, a slow pulse.
  static double SecondLayerFactor(double T);

  GLuint Texture = 0;
  float Layer1U = 0;
  float Layer1V = 0;
  float Layer2U = 0;
  float Layer2V = 0;
  // Milliseconds.
  double Time = 0;

 private:
  TEngineHost& host_;
};

}  // namespace qorvex

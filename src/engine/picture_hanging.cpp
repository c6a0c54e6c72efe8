#include "engine/picture_hanging.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <numbers>

#include "core/gallery_texture_pool_entry.h"
#include "core/log_line.h"
#include "core/random_generator.h"
#include "level/level.h"
#include "level/node_walk.h"
#include "level/plane.h"
#include "platform/text_encoding.h"

namespace qorvex {

namespace {

// From + F (To - From).
TVec3d Toward(const TVec3d& From, const TVec3d& To, double F) {
  return Vec3dAdd(From, Vec3dScale(Vec3dSub(To, From), F));
}

// A proportion usable as a divisor.
bool IsPositive(double Value) { return std::isfinite(Value) && Value > 0; }

constexpr double kDegrees = 180 / std::numbers::pi;

}  // namespace

std::vector<TNodeRef<TLevel_Plane>> ListPicturePlaces(TLevel& Level) {
  std::vector<TNodeRef<TLevel_Plane>> Places;
  for (const std::unique_ptr<TLevelRoom>& Room : Level.Rooms) {
    ForEachNode(*Room->Root, [&Places](TLevel_RootObject& Node) {
      auto* Plane = dynamic_cast<TLevel_Plane*>(&Node);
      if (Plane != nullptr && Plane->TagOneI == kPicturePlaceTag) Places.emplace_back(Plane);
    });
  }
  return Places;
}

void ArrangePictures(const std::vector<TNodeRef<TLevel_Plane>>& Places, std::vector<std::string> Names,
                     TRandomGenerator& Draws,
                     const std::function<void(TLevel_Plane& Place, const std::string& Name)>& Hang) {
  const size_t Count = std::min(Places.size(), Names.size());
  for (size_t i = 0; i < Count; ++i) {
    const size_t Drawn = Draws.NextBelow(static_cast<uint32_t>(Names.size()));
    const std::string Name = Names[Drawn];
    Names.erase(Names.begin() + static_cast<std::ptrdiff_t>(Drawn));
    if (Places[i]) Hang(*Places[i], Name);
  }
}

void FitPictureOnPlace(TLevel_Plane& Place, TLevel_GalleryTexturePoolEntry& Gallery, const std::string& Name) {
  Place.PictureDescription = Gallery.GetDescription(Name);
  Place.BindTexture1(&Gallery);
  Place.DoTexture1 = true;
  Place.Texture1Name = Name;
  // The picture ends at the place's edges: no repeat of its other side along them.
  Place.ClampTexture1 = true;

  // The picture's pixel size; a missing or empty one counts as square.
  double W = 2;
  double H = 2;
  if (Gallery.IsOpen) {
    const TPoint Size = Gallery.GetImageDimension(Name);
    if (Size.X > 0 && Size.Y > 0) {
      W = Size.X;
      H = Size.Y;
    }
  }
  // The fractions of the place's two edge pairs the picture keeps: A along C1-C4 and C2-C3,
  // L along C1-C2 and C4-C3. A place without usable proportions keeps its size.
  double A = 1;
  double L = 1;
  const double X = Place.TagOneV.x;
  const double Y = Place.TagOneV.y;
  if (IsPositive(X) && IsPositive(Y)) {
    if (H < W) {
      L = (H / W) * (X / Y);
      if (L > 1) {
        L = 1;
        A = (W / H) * (Y / X);
      }
    } else {
      A = (W / H) * (Y / X);
      if (A > 1) {
        L = (H / W) * (X / Y);
        A = 1;
      }
    }
  }

  // Each corner moves toward its partner on the edge, so the edge keeps the fraction, centred.
  const double M = (1 + A) / 2;
  const double O = (1 + L) / 2;
  std::vector<TVec3d>& C = Place.Vertices;
  auto Shrink = [](TVec3d& P, TVec3d& Q, double F) {
    const TVec3d OldP = P;
    P = Toward(Q, P, F);
    Q = Toward(OldP, Q, F);
  };
  Shrink(C[0], C[3], M);
  Shrink(C[1], C[2], M);
  Shrink(C[0], C[1], O);
  Shrink(C[3], C[2], O);
  Place.UpdateBoundingBox();

  std::vector<TVec3f>& T = Place.LightmapCoords;
  const float V = static_cast<float>(Vec3fDistance(T[0], T[3]) * (1 - M));
  const float U = static_cast<float>(Vec3fDistance(T[0], T[1]) * (1 - O));
  T[0] = Vec3fAdd(T[0], {V, U, 0});
  T[1] = Vec3fAdd(T[1], {V, -U, 0});
  T[2] = Vec3fAdd(T[2], {-V, -U, 0});
  T[3] = Vec3fAdd(T[3], {-V, U, 0});
}

bool ViewFacingPlace(const TLevel_Plane& Place, double FieldOfView, TVec3d& Eye, TVec3d& Angles) {
  if (Place.Vertices.size() < 4) return false;
  const TVec3d Normal = Place.GetPlaneNormal(true);
  const double Height = Vec3dDistance(Place.GetCorner1(), Place.GetCorner2());
  const double HalfTangent = std::tan(FieldOfView / 2 / kDegrees);
  if (!(Vec3dLength(Normal) > 0.5) || !IsPositive(Height) || !IsPositive(HalfTangent)) return false;
  TVec3d Centre{};
  for (int i = 0; i < 4; ++i) Centre = Vec3dAdd(Centre, Vec3dScale(Place.Vertices[static_cast<size_t>(i)], 0.25));
  // Half the view's height at distance D is D tan(FieldOfView / 2).
  Eye = Vec3dAdd(Centre, Vec3dScale(Normal, Height / HalfTangent));
  // The camera looks along -z turned by yaw about y, then pitched about x (up is a negative
  // pitch).
  const TVec3d Look = Vec3dScale(Normal, -1);
  Angles = {-std::asin(std::clamp(Look.y, -1.0, 1.0)) * kDegrees, std::atan2(Look.x, -Look.z) * kDegrees, 0};
  return true;
}

std::string GalleryTitle(const TLevel_GalleryTexturePoolEntry& Gallery) {
  return Gallery.FileName.empty() ? Gallery.PoolName : Utf8ToWindows1252(Gallery.FileName);
}

std::string LoadGalleryPicture(TLevel_GalleryTexturePoolEntry& Gallery, const std::string& Name) {
  std::string Why;
  try {
    Gallery.LoadTexture(Name, false);
    // A picture that does not decode raises with its entry listed, so only a clean load counts.
    if (Gallery.Textures.FindTexture(Name) == nullptr) Why = "its data is missing, cut short or damaged";
  } catch (const std::exception& Failure) {
    Why = Failure.what();
  }
  if (Why.empty()) return {};
  const std::string Fault =
      "Gallery \"" + GalleryTitle(Gallery) + "\": the picture \"" + Name + "\" could not be loaded (" + Why + ")";
  LogLine(Fault);
  return Fault;
}

}  // namespace qorvex

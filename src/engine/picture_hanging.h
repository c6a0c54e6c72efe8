#pragma once
// How a visit hangs a gallery: the picture places of a level in hanging order, the draw of a
// picture for each, and the fitting of a picture onto its place. The game layer's HangGallery and
// the map renderer tool both hang through these, so a map maker sees what a visitor sees.
//
// A place shows its picture with its own texture-1 coordinates, clamped to the edge: a map gives
// each place coordinates that span the picture once, (0, 0) at its top-left corner as seen from
// the front. Fitting moves the corners towards the centre until the place has the picture's
// proportions (the edges C1-C4 and C2-C3 are the width, C1-C2 and C4-C3 the height) and narrows
// only the lightmap coordinates with them.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/vector_math.h"
#include "level/node_ref.h"

namespace qorvex {

class TLevel;
class TLevel_GalleryTexturePoolEntry;
class TLevel_Plane;
class TRandomGenerator;

// Picture places: planes with this TagOneI.
inline constexpr uint8_t kPicturePlaceTag = 1;

// The picture places of Level: every room's scene tree in level order, each walked depth-first
// (a node before its children), every TLevel_Plane with TagOneI kPicturePlaceTag as met.
std::vector<TNodeRef<TLevel_Plane>> ListPicturePlaces(TLevel& Level);

// For place i from 0 while places and pictures last: a picture drawn among the names left (one
// draw of Draws among their count), then Hang(place i, its name); a place freed meanwhile (by a
// script that Hang ran) is passed over, its picture still used up.
void ArrangePictures(const std::vector<TNodeRef<TLevel_Plane>>& Places, std::vector<std::string> Names,
                     TRandomGenerator& Draws,
                     const std::function<void(TLevel_Plane& Place, const std::string& Name)>& Hang);

// Shows picture Name of Gallery on Place: its comment, texture 1 bound to the gallery and clamped,
// the corners moved to the picture's proportions within the place's TagOneV (X wide, Y high;
// a picture without a size counts as square) and the lightmap coordinates narrowed with them.
void FitPictureOnPlace(TLevel_Plane& Place, TLevel_GalleryTexturePoolEntry& Gallery, const std::string& Name);

// Loads picture Name of Gallery; "" when it loaded whole. A picture that cannot be read or
// decoded gives a text naming the gallery, the picture and why, also as a log line: the caller
// leaves its place as the map made it (the look of a place no picture reached), never bound to a
// texture that is not there, and may show the text as the place's description.
std::string LoadGalleryPicture(TLevel_GalleryTexturePoolEntry& Gallery, const std::string& Name);

// What names a gallery in messages (Windows-1252 text): its file, else (opened from a stream) its
// pool name.
std::string GalleryTitle(const TLevel_GalleryTexturePoolEntry& Gallery);

// The view straight at Place: on its front normal through its centre, at the distance where its
// height (C1-C2) fills half the height of a view of vertical field FieldOfView (degrees), looking
// at the centre. Angles are pitch, yaw, roll as the camera takes them. False for a place without
// four corners or without area.
bool ViewFacingPlace(const TLevel_Plane& Place, double FieldOfView, TVec3d& Eye, TVec3d& Angles);

}  // namespace qorvex

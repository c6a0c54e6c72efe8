#pragma once
// TLevel_PathNodeMetaData: the navigation settings of one path node. Only CostScale and
// IsReachable matter to route searches; the bots and scripts read and write the rest.
//
// Settings record: int32 version (1 to 3 read, 3 written); bytes IsKeyNode, AlwaysUseStrafing,
// NeverUseStrafing; double AcceptRange; bytes HasImage, UseCustomRotation; three doubles
// DesiredRotation; bytes NeverWait, ForceWait; double CostScale; byte IsReachable; version 3
// only: byte TempNotReachable; versions 2 and 3: bytes ForceRunning, NeverRunning, ForceJump,
// NeverJump; int32 ScriptTagI1 to I3; doubles ScriptTagF1 to F3; strings ScriptTagS1 to S3,
// ArrivedScript, LeaveScript (int32 count and the bytes).
#include <cstdint>
#include <string>

#include "core/vector_math.h"
#include "level/record_reader.h"

namespace qorvex {

class TLevel_PathNodeMetaData {
 public:
  static constexpr int32_t kRecordVersion = 3;

  void SetDefaults() { *this = TLevel_PathNodeMetaData(); }
  void Assign(const TLevel_PathNodeMetaData& Source) { *this = Source; }
  // Sets the defaults, then reads a record of version 1 to 3; the fields an older version does
  // not carry keep their defaults. Another version reads nothing more and fails the reader.
  void LoadFromStream(TLevelRecordReader& Reader);
  void SaveToStream(TStreamWriter& Writer) const;

  bool IsKeyNode = false;
  bool AlwaysUseStrafing = false;
  bool NeverUseStrafing = false;
  double AcceptRange = 0.2;
  bool HasImage = false;
  bool UseCustomRotation = false;
  TVec3d DesiredRotation{0, 0, 0};
  bool NeverWait = false;
  bool ForceWait = false;
  double CostScale = 1.0;
  bool IsReachable = true;
  bool TempNotReachable = false;
  bool ForceRunning = false;
  bool NeverRunning = false;
  bool ForceJump = false;
  bool NeverJump = false;
  int32_t ScriptTagI1 = 0;
  int32_t ScriptTagI2 = 0;
  int32_t ScriptTagI3 = 0;
  double ScriptTagF1 = 0;
  double ScriptTagF2 = 0;
  double ScriptTagF3 = 0;
  std::string ScriptTagS1;
  std::string ScriptTagS2;
  std::string ScriptTagS3;
  std::string ArrivedScript;
  std::string LeaveScript;
};

}  // namespace qorvex

#pragma once
// Writing a whole texture-pool package at once, for the content tools that generate shipped
// texture packages: the pool name and each texture's picture file with its extension, written
// through the gallery writer in a working file beside the target ("<target>.work") and saved over
// the target only when complete; the working file is removed in every case.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qorvex {

struct TPackageTexture {
  std::string Name;
  std::vector<uint8_t> Data;  // the picture file
  std::string Extension;      // e.g. ".tga"
};

// The message of the first failed step; empty when the package was written.
std::string WriteTexturePackage(const std::string& Target, const std::string& PoolName,
                                const std::vector<TPackageTexture>& Textures);

// The main() of such a tool, "<Tool> <Target>": Generate(Target) gives the message of a failure
// (an exception counts as one). Exit code 0 on success; 1 with "<Tool>: <message>" on standard
// error; UsageExitCode with "usage: <Usage>" for any other number of arguments.
int RunTexturePackageTool(int argc, char** argv, const char* Tool, const char* Usage, int UsageExitCode,
                          const std::function<std::string(const std::string& Target)>& Generate);

}  // namespace qorvex

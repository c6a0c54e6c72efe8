/*
 * Writes a texture package through a working file and reports each failure as a message, with the
 * empty string meaning success. The tool runner passes its one argument to a generator. It then
 * turns the returned message, or the text of a caught exception, into an exit code.
 */
#include "builder/texture_package_file.h"

#include <unistd.h>

#include <cstdio>
#include <exception>

#include "builder/gallery_writer.h"
#include "core/memory_stream.h"

namespace qorvex {

std::string WriteTexturePackage(const std::string& Target, const std::string& PoolName,
                                const std::vector<TPackageTexture>& Textures) {
  const std::string Working = Target + ".work";
  TGalleryWriter Package;
  if (!Package.CreatePool(Working)) return "cannot create " + Working;
  std::string Error;
  // The first error sticks: a naming failure ends the loop before any texture is added and also
  // skips SaveAs, so the target is not written.
  if (!Package.SetPoolName(PoolName)) Error = "cannot name the package";
  for (const TPackageTexture& Texture : Textures) {
    if (!Error.empty()) break;
    TMemoryStream Stream(Texture.Data.data(), static_cast<int64_t>(Texture.Data.size()));
    if (!Package.AddTexture(&Stream, Texture.Name, false, Texture.Extension)) {
      Error = "cannot add the texture " + Texture.Name;
    }
  }
  if (Error.empty() && !Package.SaveAs(Target)) Error = "cannot write " + Target;
  // Failed runs pass through here too, so the package is closed before its working file is
  // unlinked.
  Package.Close(false, true);
  ::unlink(Working.c_str());
  return Error;
}

int RunTexturePackageTool(int argc, char** argv, const char* Tool, const char* Usage, int UsageExitCode,
                          const std::function<std::string(const std::string& Target)>& Generate) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s\n", Usage);
    return UsageExitCode;
  }
  std::string Error;
  try {
    Error = Generate(argv[1]);
  } catch (const std::exception& Exception) {
    Error = Exception.what();
  }
  if (Error.empty()) return 0;
  std::fprintf(stderr, "%s: %s\n", Tool, Error.c_str());
  return 1;
}

}  // namespace qorvex

// The PicturePacker program as a person starts it: on the offscreen platform and on an X server
// (xvfb-run); a close request (SIGTERM closes the window) ends it cleanly, its working file gone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace qorvex {
namespace {

using test::TempDir;

// Starts the program with the platform's environment (under LeakSanitizer without the caches
// that fontconfig and D-Bus keep to the end of the process), waits (up to 60 s) for its working file,
// asks it to close and writes its exit code to "code".
std::string StartAndCloseScript(const TempDir& home, const std::string& platform) {
  const std::string h = home.path().string();
  const std::string sets = h + "/Pictures/My Picture Sets";
  return "cd '" + h + "' && export HOME='" + h + "' XDG_DATA_HOME='" + h + "/data' XDG_CONFIG_HOME='" + h +
         "/config' XDG_PICTURES_DIR='" + h + "/Pictures' XDG_RUNTIME_DIR='" + h +
         "' QORVEX_FOLDER_CHOICE=0 QT_QPA_PLATFORM=" + platform + " LSAN_OPTIONS=suppressions='" + h +
         "/lsan.supp'; printf 'leak:libfontconfig.so\\nleak:libdbus-1.so\\n' > lsan.supp; '" + test::ToolPath("PicturePacker") +
         "' > out.txt 2> err.txt & pid=$!; i=0; while [ $i -lt 600 ] && ! ls '" + sets +
         "'/tmp*.dat > /dev/null 2>&1; do sleep 0.1; i=$((i + 1)); done; ls '" + sets +
         "' > started.txt 2>&1; kill -TERM $pid; wait $pid; echo $? > code";
}

void ExpectCleanRun(const TempDir& home) {
  EXPECT_NE(test::ReadFileBytes(home.path() / "started.txt").find("tmp"), std::string::npos)
      << test::ReadFileBytes(home.path() / "err.txt");
  EXPECT_EQ(test::ReadFileBytes(home.path() / "code"), "0\n") << test::ReadFileBytes(home.path() / "err.txt");
  // The working file is gone, the folder stays.
  const std::filesystem::path sets = home.path() / "Pictures" / "My Picture Sets";
  EXPECT_TRUE(std::filesystem::is_directory(sets));
  EXPECT_TRUE(std::filesystem::is_empty(sets));
}

TEST(PicturePackerProgram, StartsOffscreenAndEndsCleanlyWhenClosed) {
  TempDir home;
  test::WriteFileBytes(home.path() / "run.sh", StartAndCloseScript(home, "offscreen"));
  ASSERT_NE(std::system(("sh '" + (home.path() / "run.sh").string() + "'").c_str()), -1);
  ExpectCleanRun(home);
}

TEST(PicturePackerProgram, StartsOnAnXServerAndEndsCleanlyWhenClosed) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  TempDir home;
  test::WriteFileBytes(home.path() / "run.sh", StartAndCloseScript(home, "xcb"));
  const std::string command = "xvfb-run -a sh '" + (home.path() / "run.sh").string() + "' > /dev/null 2>&1";
  ASSERT_NE(std::system(command.c_str()), -1);
  ExpectCleanRun(home);
}

}  // namespace
}  // namespace qorvex

// Where the program keeps KVRSET.INI and its other files: beside a copy that lives in a folder
// of its own, always in the per-user folder for an installed program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "TestSupport.h"
#include "core/AppState.h"

#ifndef _WIN32

namespace kelvora {
namespace {

using test::ScopedEnv;

struct AppFolderCase {
  const char* name;
  AppFolderPolicy policy;
  bool programFolderExists;  // a folder that does not exist cannot be written, not even by root
  bool xdgSet;
  bool homeSet;
  const char* expected;  // "program", "xdg", "home" or "" (no folder)
};

class AppFolder : public ::testing::TestWithParam<AppFolderCase> {};

TEST_P(AppFolder, FollowsThePolicy) {
  const AppFolderCase& c = GetParam();
  test::TempFolder tmp;
  const std::string program = c.programFolderExists ? tmp.path() : tmp.file("missing/bin");
  const std::string xdg = tmp.file("xdg");
  const std::string home = tmp.file("home");
  ScopedEnv xdgEnv("XDG_CONFIG_HOME", c.xdgSet ? std::optional<std::string>(xdg) : std::nullopt);
  ScopedEnv homeEnv("HOME", c.homeSet ? std::optional<std::string>(home) : std::nullopt);

  const std::string folder = chooseAppFolder(program, c.policy);

  const std::string expected = std::string(c.expected) == "program" ? program
                               : std::string(c.expected) == "xdg"   ? xdg + "/kelvora"
                               : std::string(c.expected) == "home"  ? home + "/.config/kelvora"
                                                                    : std::string();
  EXPECT_EQ(folder, expected);
  if (!expected.empty() && expected != program) {
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
  }
  // The per-user folder is made; nothing is made beside the program.
  if (!c.programFolderExists) {
    EXPECT_FALSE(std::filesystem::exists(program));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Policies, AppFolder,
    ::testing::Values(
        AppFolderCase{"BesideWritableProgram", AppFolderPolicy::BesideProgram, true, true, true, "program"},
        AppFolderCase{"BesideUnwritableProgramGoesToXdg", AppFolderPolicy::BesideProgram, false, true, true, "xdg"},
        AppFolderCase{"BesideUnwritableProgramGoesToHome", AppFolderPolicy::BesideProgram, false, false, true, "home"},
        AppFolderCase{"BesideProgramWithNoUserFolder", AppFolderPolicy::BesideProgram, false, false, false, "program"},
        AppFolderCase{"PerUserEvenWhenTheProgramFolderIsWritable", AppFolderPolicy::PerUser, true, true, true, "xdg"},
        AppFolderCase{"PerUserFromHome", AppFolderPolicy::PerUser, true, false, true, "home"},
        AppFolderCase{"PerUserWithNoUserFolderKeepsNoFiles", AppFolderPolicy::PerUser, true, false, false, ""}),
    [](const ::testing::TestParamInfo<AppFolderCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvora

#endif

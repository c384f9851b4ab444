#include "tools/release/installer_values.h"

#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren::tools {
namespace {

TEST(InstallerValuesTest, NamesMadeFromTheTitle) {
  struct Case {
    const char* title;
    const char* fileTitle;
    const char* appId;
  };
  const Case cases[] = {
      {"TARV Online", "TARV Online", "tarv-online"},
      {"Miren: Reborn?", "Miren_ Reborn_", "miren-reborn"},
      {"a/b\\c|d*e\"f<g>", "a_b_c_d_e_f_g_", "a-b-c-d-e-f-g"},
      {"  Trailing dots... ", "Trailing dots", "trailing-dots"},
      {"Ünïcode Ωnline", "Ünïcode Ωnline", "n-code-nline"},
      {"...", "Launcher", "launcher"},
      {"ΩΩ", "ΩΩ", "launcher"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(FileTitleOf(c.title), c.fileTitle);
    EXPECT_EQ(DesktopIdOf(c.title), c.appId);
  }
}

TEST(InstallerValuesTest, NumericVersions) {
  const std::pair<const char*, const char*> cases[] = {
      {"1.0.0", "1.0.0.0"}, {"2.4", "2.4.0.0"}, {"1.2.3.4.5", "1.2.3.4"},   {"3.1-beta", "3.1.0.0"},
      {"v2", "0.0.0.0"},    {"", "0.0.0.0"},    {"99999.1", "65535.1.0.0"},
  };
  for (const auto& [text, numeric] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(NumericVersionOf(text), numeric);
  }
}

TEST(InstallerValuesTest, QuotingForNsisAndTheShell) {
  EXPECT_EQ(NsisQuoted("Cost $5 \"now\" it's `x`"), "Cost $$5 $\\\"now$\\\" it$\\'s $\\`x$\\`");
  EXPECT_EQ(NsisQuoted("C:\\Games\\Ünï"), "C:\\Games\\Ünï");
  EXPECT_EQ(ShellQuoted("it's $HOME `x`"), "'it'\\''s $HOME `x`'");
  EXPECT_EQ(ShellQuoted(""), "''");
}

TEST(InstallerValuesTest, TemplatesNeedEveryValue) {
  std::string filled;
  std::string error;
  EXPECT_TRUE(
      FillTemplate("a {{X}} b {{Y}}{{X}} {not} {{", {{"X", "1"}, {"Y", "{{X}}"}}, &filled, &error));
  EXPECT_EQ(filled, "a 1 b {{X}}1 {not} {{");
  EXPECT_FALSE(FillTemplate("a {{X}} {{Z}}", {{"X", "1"}}, &filled, &error));
  EXPECT_EQ(error, "the template has no value for {{Z}}");
}

TEST(InstallerValuesTest, SettingsComeFromTheLaunchersIni) {
  testing::ScopedTempDir dir;
  struct Case {
    const char* ini;
    const char* titleOption;
    bool ok;
    const char* title;  // or the error's part
    const char* version;
  };
  const Case cases[] = {
      {"[Launcher]\r\nServerName = Miren\r\nVersion = 2.1\r\n[Patch]\r\nUrl = http://h/\r\n", "",
       true, "Miren", "2.1"},
      {"[Patch]\r\nUrl=http://h/\r\n", "", true, "TARV Online", "1.0.0"},
      {"[Launcher]\r\nServerName = Miren\r\n[Patch]\r\nUrl=http://h/\r\n", "Other", true, "Other",
       "1.0.0"},
      {"[Launcher]\r\nServerName = Miren\r\n", "", false, "has no [Patch] Url", ""},
      {"[Patch]\r\nUrl =   \r\n", "", false, "has no [Patch] Url", ""},
      {"[Patch]\r\nUrl=http://h/\r\n", "Bad\ttitle", false, "holds a control character", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    testing::WriteTestFile(dir.path(), "launcher.ini", c.ini);
    InstallerValues values;
    std::string error;
    const bool ok =
        ReadInstallerValues(dir.Native("launcher.ini"), c.titleOption, "", &values, &error);
    ASSERT_EQ(ok, c.ok) << error;
    if (ok) {
      EXPECT_EQ(values.title, c.title);
      EXPECT_EQ(values.publisher, c.title);
      EXPECT_EQ(values.version, c.version);
    } else {
      EXPECT_NE(error.find(c.title), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace miren::tools

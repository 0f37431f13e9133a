/*
 * Checks how the default data directory follows from the environment, and that EnsureDirectory
 * creates whatever levels are absent with access for the owner alone. The environment belongs to
 * the whole process, so each case changes it through a scoped object that puts the old values
 * back.
 */
#include "platform/services/data_dir.h"

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Sets or clears an environment variable for the scope.
class EnvVar {
 public:
  // A null value removes the variable, which differs from setting it to an empty string. The old
  // value is copied first, since setenv may invalidate the pointer getenv returned.
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;
  ~EnvVar() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Kept as a bare pointer, so the name must outlive the object; the string literals used here do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DataDirectory, FollowsXdgThenHomeThenWorkingDirectory) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // An absolute XDG path wins, then a non-empty HOME, then the working directory. Empty values
  // behave like unset ones.
  const Case cases[] = {
      {"/xdg/data", "/home/p", "/xdg/data/tagalong"},
      {"relative/data", "/home/p", "/home/p/.local/share/tagalong"},  // a relative XDG path is invalid
      {"", "/home/p", "/home/p/.local/share/tagalong"},
      {nullptr, "/home/p", "/home/p/.local/share/tagalong"},
      {nullptr, "", "./tagalong-data"},
      {nullptr, nullptr, "./tagalong-data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdg ? c.xdg : "(unset)") +
                 " HOME=" + (c.home ? c.home : "(unset)"));
    const EnvVar xdg("XDG_DATA_HOME", c.xdg);
    const EnvVar home("HOME", c.home);
    EXPECT_EQ(tg::DefaultDataDirectory(), fs::path(c.expected));
  }
}

TEST(DataDirectory, EnsureDirectoryCreatesPrivateDirectories) {
  const tg::testing::TempDir tmp;
  const fs::path dir = tmp / "a" / "b" / "tagalong";
  ASSERT_TRUE(tg::EnsureDirectory(dir));
  // Every created level must be private, not just the last. The mask 0777 drops the file type bits
  // that st_mode also carries.
  for (const fs::path& p : {tmp / "a", tmp / "a" / "b", dir}) {
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
  }
  EXPECT_TRUE(tg::EnsureDirectory(dir)) << "an existing directory is fine";

  // A file in the way is no directory.
  {
    std::FILE* f = std::fopen((tmp / "file").c_str(), "w");
    std::fclose(f);
  }
  // An existing path is accepted only if it is a directory, and nothing can be created below a
  // plain file.
  EXPECT_FALSE(tg::EnsureDirectory(tmp / "file"));
  EXPECT_FALSE(tg::EnsureDirectory(tmp / "file" / "below"));
  EXPECT_FALSE(tg::EnsureDirectory(fs::path()));
}

}  // namespace

/*
 * Checks how the data root is chosen: a given folder comes first, then a non-empty PLENUMBRA_HOME,
 * then a walk up from the program's folder looking for data/machines. The walk is tried on
 * throwaway directory trees, while the choice between sources changes the real process environment
 * through a guard that restores it. The last test covers the user folders joined below a root.
 */
#include "app/data_root.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/temp_dir.hpp"

namespace plena {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Sets or clears PLENUMBRA_HOME for one test and puts the old value back.
class HomeVariable {
 public:
  explicit HomeVariable(const char* value) {
    // Copied into a string before the change below, since setenv or unsetenv may invalidate the
    // pointer getenv returned.
    if (const char* old = std::getenv("PLENUMBRA_HOME")) old_ = old;
    if (value) {
      setenv("PLENUMBRA_HOME", value, 1);
    } else {
      unsetenv("PLENUMBRA_HOME");
    }
  }
  ~HomeVariable() {
    if (old_) {
      setenv("PLENUMBRA_HOME", old_->c_str(), 1);
    } else {
      unsetenv("PLENUMBRA_HOME");
    }
  }

 private:
  // Empty optional means the variable was unset, which the destructor must tell apart from a
  // variable set to an empty string.
  std::optional<std::string> old_;
};

TEST(FindDataRoot, ProgramFolderItself) {
  TempDir dir;
  fs::create_directories(dir / "emu" / "bin" / "data" / "machines");
  fs::create_directories(dir / "emu" / "data" / "machines");
  // Both levels hold data/machines, so this fails if the walk prefers the outer one; the result is
  // the folder containing data, not data itself.
  EXPECT_EQ(find_data_root(dir / "emu" / "bin"), dir / "emu" / "bin");
}

TEST(FindDataRoot, WalksUpwards) {
  TempDir dir;
  fs::create_directories(dir / "emu" / "bin" / "x64" / "release");
  fs::create_directories(dir / "emu" / "data" / "machines");
  EXPECT_EQ(find_data_root(dir / "emu" / "bin" / "x64" / "release"), dir / "emu");
}

TEST(FindDataRoot, NothingAboveGivesTheProgramFolder) {
  TempDir dir;
  fs::create_directories(dir / "emu" / "bin");
  // A plain file bears the name looked for, so a bare existence check would wrongly return emu.
  dir.write("emu/data/machines", std::string_view("un archivo, no una carpeta"));
  EXPECT_EQ(find_data_root(dir / "emu" / "bin"), dir / "emu" / "bin");
}

TEST(FindDataRoot, LinkedFolderCounts) {
  TempDir dir;
  fs::create_directories(dir / "real" / "machines");
  fs::create_directories(dir / "emu" / "bin");
  fs::create_directories(dir / "emu" / "data");
  fs::create_directory_symlink(dir / "real" / "machines", dir / "emu" / "data" / "machines");
  EXPECT_EQ(find_data_root(dir / "emu" / "bin"), dir / "emu");
}

TEST(FindDataRoot, BareRootIsNeverTested) {
  // "/" stands for a drive root: whatever lies below it, the walk stops before it.
  EXPECT_EQ(find_data_root("/plena-no-existe/bin"), fs::path("/plena-no-existe/bin"));
  EXPECT_EQ(find_data_root("/"), fs::path("/"));
}

TEST(ResolveDataRoot, DatadirWinsAndStaysAsGiven) {
  HomeVariable home("/otra/raiz");
  EXPECT_EQ(resolve_data_root(fs::path("mydata")), fs::path("mydata"));
  // Neither path needs to exist, and the relative one above is not made absolute.
  EXPECT_EQ(resolve_data_root(fs::path("/no/existe")), fs::path("/no/existe"));
}

TEST(ResolveDataRoot, HomeVariableWhenNoDatadir) {
  HomeVariable home("/otra/raiz/");
  // Path comparison counts the trailing slash, so this also shows the value is not normalised.
  EXPECT_EQ(resolve_data_root(std::nullopt), fs::path("/otra/raiz/"));
}

TEST(ResolveDataRoot, EmptyOrUnsetHomeFallsBackToTheProgram) {
  const auto exe = executable_path();
  ASSERT_TRUE(exe.has_value());
  const fs::path expected = find_data_root(exe->parent_path());
  {
    // Each guard has its own block, so the first restores the variable before the second saves it.
    HomeVariable home("");
    EXPECT_EQ(resolve_data_root(std::nullopt), expected);
  }
  {
    HomeVariable home(nullptr);
    EXPECT_EQ(resolve_data_root(std::nullopt), expected);
  }
}

TEST(UserFolders, JoinsTheFiveNames) {
  const UserFolders f = user_folders("mydata");
  EXPECT_EQ(f.bios, fs::path("mydata/bios"));
  EXPECT_EQ(f.saves, fs::path("mydata/saves"));
  EXPECT_EQ(f.states, fs::path("mydata/states"));
  EXPECT_EQ(f.config, fs::path("mydata/config"));
  EXPECT_EQ(f.screenshots, fs::path("mydata/screenshots"));
  EXPECT_EQ(user_folders("/datos/").bios, fs::path("/datos/bios"));
}

}  // namespace
}  // namespace plena

// Where the program is told to write, seen as a user with unusual files sees it: names
// that are no file name, folders that cannot take the files, what stands at the target
// (pipes, devices, sockets, loops of links, protected files), a full disk under a trace,
// and a user who may not write where the program would.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/run_executable.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"

namespace {

namespace fs = std::filesystem;
using plena::test::ExecutableOutcome;
using plena::test::TempDir;

ExecutableOutcome run_plenumbra(const std::vector<std::string>& args) {
  return plena::test::run_executable(PLENUMBRA_EXE, args);
}

// Root writes wherever it likes; the program is run without that power, so that mode
// bits and owners stop it as they stop a user. Empty when that cannot be done here.
std::optional<ExecutableOutcome> run_as_a_user(const std::vector<std::string>& args) {
  if (geteuid() != 0) return run_plenumbra(args);
  if (access("/usr/bin/setpriv", X_OK) != 0) return std::nullopt;
  std::vector<std::string> all = {"--bounding-set=-dac_override,-dac_read_search", "--", PLENUMBRA_EXE};
  all.insert(all.end(), args.begin(), args.end());
  return plena::test::run_executable("/usr/bin/setpriv", all);
}

// A folder the program may enter and read but not write: another user's, or without
// write permission for its own user.
void make_foreign(const fs::path& folder) {
  if (geteuid() == 0) {
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
  } else {
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  }
}

// A listening socket bound at `path`; the descriptor, or -1.
int bind_socket(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.native().size() >= sizeof address.sun_path) return ::close(fd), -1;
  std::strcpy(address.sun_path, path.c_str());
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return ::close(fd), -1;
  return fd;
}

// Names that are no file name are refused as the command line is read, before any file
// is made.
TEST(WriteTargetsProgram, NamesWithoutAFileNameAreRefusedAtOnce) {
  TempDir dir;
  const std::string folder = (dir / "cap2").string() + "/";
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-output", ""}, "error: falta el valor de -output <prefijo>\n"},
      {{"-output", folder}, "error: -output " + folder + ": falta el nombre de los archivos despues de la carpeta\n"},
      {{"-output", folder + ".."},
       "error: -output " + folder + "..: falta el nombre de los archivos despues de la carpeta\n"},
      {{"-trace", ""}, "error: falta el valor de -trace <archivo>\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"test-pattern", "-headless", "-frames", "3", "-datadir", dir.path().string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto o = run_plenumbra(args);
    EXPECT_EQ(o.code, 1) << c.message << o.err;
    EXPECT_TRUE(o.err.starts_with(c.message)) << o.err;
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// An output folder that cannot take the capture is found before the run starts (its trace
// is never made), with the message a failed write at the end would give, and exit 7.
TEST(WriteTargetsProgram, AnOutputThatCannotBeWrittenIsFoundBeforeTheRun) {
  TempDir dir;
  dir.write("archivo", std::string_view("del usuario"));
  fs::create_directories(dir / "x.json");
  const struct {
    std::string prefix;
    std::string message;
  } cases[] = {
      {(dir / "archivo" / "x").string(),
       "no se pudo escribir: " + (dir / "archivo" / "x.bmp").string() + ": una parte de la ruta no es una carpeta"},
      {(dir / "archivo" / "mas" / "x").string(),
       "no se pudo escribir: " + (dir / "archivo" / "mas" / "x.bmp").string() +
           ": una parte de la ruta no es una carpeta"},
      {(dir / "x").string(), "no se pudo escribir: " + (dir / "x.json").string() + ": en su lugar hay una carpeta"},
  };
  for (const auto& c : cases) {
    const auto o = run_plenumbra({"test-pattern", "-headless", "-frames", "300000", "-output", c.prefix, "-trace",
                                  (dir / "t.txt").string(), "-datadir", (dir / "raiz").string()});
    EXPECT_EQ(o.code, 7) << o.err;
    EXPECT_EQ(o.err, "error: " + c.message + "\n");
    EXPECT_FALSE(fs::exists(dir / "t.txt"));
  }
  EXPECT_EQ(plena::test::read_text(dir / "archivo"), "del usuario");
  EXPECT_FALSE(fs::exists(dir / "x.bmp"));
}

// What stands where a capture or a trace would go and is no file the program may replace
// is refused before the run and left as it was: a named pipe, a device, a socket (each
// itself or through a link), a loop of links, and a file its owner protected.
TEST(WriteTargetsProgram, WhatIsNoReplaceableFileIsRefusedAndLeftAlone) {
  TempDir dir;
  const fs::path pipe = dir / "tuberia.json";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  // A reader keeps a write into the pipe from waiting, had the program tried one.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const fs::path device = dir / "nulo.json";
  const bool own_device = mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  const int socket = bind_socket(dir / "enchufe.json");
  ASSERT_GE(socket, 0);
  fs::create_symlink(dir / "vuelta.json", dir / "bucle.json");
  fs::create_symlink(dir / "bucle.json", dir / "vuelta.json");
  const fs::path kept = dir.write("guardado.json", std::string_view("no tocar"));
  const auto read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(kept, read_only);

  struct Case {
    fs::path target;
    fs::file_type type;
    std::string reason;
  };
  std::vector<Case> cases = {
      {pipe, fs::file_type::fifo, "es una tuberia con nombre, no un archivo"},
      {dir / "enchufe.json", fs::file_type::socket, "es un socket, no un archivo"},
      {dir / "bucle.json", fs::file_type::symlink, "el enlace da vueltas sin llegar a un archivo"},
      {kept, fs::file_type::regular, "el archivo es de solo lectura"},
  };
  if (own_device) cases.push_back({device, fs::file_type::character, "es un dispositivo, no un archivo"});
  int number = 0;
  for (const Case& c : cases) {
    // As the capture's JSON: itself and through a link. The system's own devices are never
    // named here: a program that replaced what it was given would replace them.
    std::vector<fs::path> jsons = {c.target};
    jsons.push_back(dir / ("enlace" + std::to_string(++number) + ".json"));
    fs::create_symlink(c.target, jsons.back());
    for (const fs::path& json : jsons) {
      const fs::path prefix = fs::path(json).replace_extension();
      const auto o = run_plenumbra({"test-pattern", "-headless", "-frames", "3", "-output", prefix.string(), "-datadir",
                                    (dir / "raiz").string()});
      EXPECT_EQ(o.code, 7) << o.err;
      EXPECT_EQ(o.err, "error: no se pudo escribir: " + json.string() + ": " + c.reason + "\n");
      EXPECT_FALSE(fs::exists(fs::path(prefix) += ".bmp")) << o.err;
    }
    EXPECT_TRUE(fs::is_symlink(jsons.back()));
    // As the trace.
    const auto o = run_plenumbra({"test-pattern", "-headless", "-frames", "3", "-output", (dir / "salida").string(),
                                  "-trace", c.target.string(), "-datadir", (dir / "raiz").string()});
    EXPECT_EQ(o.code, 7) << o.err;
    EXPECT_EQ(o.err, "error: no se pudo crear el archivo de rastreo: " + c.target.string() + ": " + c.reason + "\n");
    EXPECT_EQ(fs::symlink_status(c.target).type(), c.type) << c.target;
  }
  EXPECT_EQ(plena::test::read_text(kept), "no tocar");
  EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all, read_only);
  EXPECT_FALSE(fs::exists(dir / "salida.bmp"));
  ::close(reader);
  ::close(socket);
}

// A configuration file its owner protected stays as it is: the program says why it kept
// its index to itself, and runs.
TEST(WriteTargetsProgram, AProtectedConfigurationFileIsNotReplaced) {
  TempDir dir;
  if (!plena::test::copy_testdata_roms(dir / "bios", {"spectrum.rom"})) {
    PLENA_SKIP_ABSENT() << "test data absent: roms/spectrum.rom";
  }
  const fs::path index = dir.write("config/bios-index.json", std::string_view("{}"));
  fs::permissions(index, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const auto o = run_plenumbra({"zx-spectrum-48k", "-headless", "-frames", "3", "-output", (dir / "cap").string(),
                                "-datadir", dir.path().string()});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.err.find("bios: no se pudo guardar el indice: no se pudo escribir: " + index.string() +
                       ": el archivo es de solo lectura"),
            std::string::npos)
      << o.err;
  EXPECT_EQ(plena::test::read_text(index), "{}");
}

// A user who may not write where the program would is told so, as permission denied and
// not as a missing folder: the data root's configuration, and an output folder, which is
// found before the run.
TEST(WriteTargetsProgram, PermissionDeniedIsNamedAsSuch) {
  TempDir dir;
  if (!plena::test::copy_testdata_roms(dir / "raiz" / "bios", {"spectrum.rom"})) {
    PLENA_SKIP_ABSENT() << "test data absent: roms/spectrum.rom";
  }
  fs::create_directories(dir / "ajena");
  make_foreign(dir / "raiz");
  make_foreign(dir / "ajena");
  const std::vector<std::string> run = {"zx-spectrum-48k",       "-headless", "-frames", "3", "-datadir",
                                        (dir / "raiz").string(), "-output"};
  auto args = run;
  args.push_back((dir / "cap").string());
  const auto own = run_as_a_user(args);
  if (!own) PLENA_SKIP_ABSENT() << "no setpriv to run without root's powers";
  EXPECT_EQ(own->code, 0) << own->err;
  const std::string index = (dir / "raiz" / "config" / "bios-index.json").string();
  EXPECT_NE(own->err.find("no se pudo escribir: " + index + ": permiso denegado"), std::string::npos) << own->err;
  EXPECT_EQ(own->err.find("la carpeta no existe"), std::string::npos) << own->err;
  EXPECT_FALSE(fs::exists(dir / "raiz" / "config"));

  args = run;
  args.push_back((dir / "ajena" / "cap").string());
  const auto foreign = run_as_a_user(args);
  EXPECT_EQ(foreign->code, 7) << foreign->err;
  EXPECT_TRUE(foreign->err.ends_with("error: no se pudo escribir: " + (dir / "ajena" / "cap.bmp").string() +
                                     ": permiso denegado\n"))
      << foreign->err;
  fs::permissions(dir / "raiz", fs::perms::owner_all);
  fs::permissions(dir / "ajena", fs::perms::owner_all);
}

// A trace cut short by a full disk goes wherever it was written: named through a link,
// the file the link leads to goes and the link stays. A small file system of its own
// stands for the full disk where this test may make one; else a limit on file sizes.
TEST(WriteTargetsProgram, ACutTraceGoesAlsoThroughALink) {
  TempDir dir;
  const fs::path small = dir / "pequeno";
  fs::create_directories(small);
  const bool mounted = mount("tmpfs", small.c_str(), "tmpfs", 0, "size=8k") == 0;
  const fs::path real = small / "rastro.txt";
  const fs::path link = dir / "t.txt";
  fs::create_symlink(real, link);
  plena::test::ExecutableSetup setup;
  if (!mounted) setup.max_file_bytes = 8192;
  const auto o =
      plena::test::run_executable(PLENUMBRA_EXE,
                                  {"test-pattern", "-headless", "-frames", "3000", "-output", (dir / "out").string(),
                                   "-trace", link.string(), "-datadir", (dir / "raiz").string()},
                                  setup);
  const bool real_left = fs::exists(real);
  if (mounted) umount2(small.c_str(), MNT_DETACH);
  EXPECT_EQ(o.code, 7) << o.err;
  const std::string reason = mounted ? "no queda espacio en el disco" : "el archivo llego al tamano maximo permitido";
  EXPECT_TRUE(
      o.err.ends_with("error: no se pudo escribir el archivo de rastreo " + link.string() + ": " + reason + "\n"))
      << o.err;
  EXPECT_FALSE(real_left);
  EXPECT_TRUE(fs::is_symlink(link));
}

}  // namespace

// Runs the built executable the way a user does and checks its streams and exit code.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/usage.hpp"
#include "support/temp_dir.hpp"

namespace {

struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

// Standard output goes to a file of the test's own, or to `stdout_path` when given.
Outcome run_plenumbra(const std::vector<std::string>& args, const std::string& stdout_path = {}) {
  plena::test::TempDir dir;
  const std::string out_path = stdout_path.empty() ? (dir / "out").string() : stdout_path;
  const std::string err_path = (dir / "err").string();
  std::vector<char*> argv;
  std::string exe = PLENUMBRA_EXE;
  argv.push_back(exe.data());
  std::vector<std::string> copies = args;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  Outcome o;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) o.code = WEXITSTATUS(status);
  if (stdout_path.empty()) o.out = plena::test::read_text(dir / "out");
  o.err = plena::test::read_text(dir / "err");
  return o;
}

TEST(Program, Version) {
  const Outcome o = run_plenumbra({"-version"});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.out, "plenumbra 0.1.0\n");
  EXPECT_EQ(o.err, "");
}

TEST(Program, HelpAndUsage) {
  const Outcome help = run_plenumbra({"--HELP"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out, plena::cli::short_help_text());
  const Outcome usage = run_plenumbra({"-su"});
  EXPECT_EQ(usage.code, 0);
  EXPECT_EQ(usage.out, plena::cli::print_usage());
  EXPECT_EQ(usage.err, "");
}

TEST(Program, UnwritableOutputGivesSeven) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  const Outcome o = run_plenumbra({"-version"}, "/dev/full");
  EXPECT_EQ(o.code, 7);
}

TEST(Program, CommandLineErrorsGiveTwoLinesAndCodeOne) {
  const std::string hint = "plenumbra -help muestra la ayuda; plenumbra -showusage, todas las opciones.\n";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"-frobnicate"}, "error: opcion desconocida: -frobnicate\n"},
      // The requested level is unknown when parsing fails: the hint is written anyway.
      {{"-loglevel", "error", "-frames", "0"}, "error: -frames debe ser un entero entre 1 y 10000000\n"},
      // Braces in the argument are printed as they are.
      {{"-{}"}, "error: opcion desconocida: -{}\n"},
      {{"-trace", "r\xFF.txt"}, "error: el valor de -trace no es texto UTF-8 valido\n"},
  };
  for (const auto& [args, first_line] : cases) {
    const Outcome o = run_plenumbra(args);
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, first_line + hint);
  }
}

TEST(Program, RunsNeedingTheCatalogueAreRefusedForNow) {
  const Outcome o = run_plenumbra({"spectrum", "juego.tap"});
  EXPECT_EQ(o.code, 4);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err.rfind("error: ", 0), 0u) << o.err;
}

}  // namespace

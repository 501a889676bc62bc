/*
 * Checks who may hold a FileLock: two objects in one process, a forked child against its parent,
 * and a path whose folder cannot exist. The verdicts come from what try_lock answers, what held()
 * says and whether the lock file is on disk.
 */
#include "util/file_lock.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_dir.hpp"

namespace plena {
namespace {

namespace fs = std::filesystem;

TEST(FileLock, OneHolderAtATimeAndTheFileGoesWithTheLock) {
  test::TempDir dir;
  const fs::path path = dir / "carpeta" / "copia.dsk.lock";
  FileLock first;
  ASSERT_EQ(first.try_lock(path), FileLock::Outcome::taken);
  EXPECT_TRUE(first.held());
  FileLock second;
  EXPECT_EQ(second.try_lock(path), FileLock::Outcome::busy);
  EXPECT_FALSE(second.held());

  // The move carries the hold along: the path stays busy for `second` until `moved` lets go.
  FileLock moved = std::move(first);
  EXPECT_FALSE(first.held());
  EXPECT_EQ(second.try_lock(path), FileLock::Outcome::busy);
  moved.release();
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(second.try_lock(path), FileLock::Outcome::taken);
}

// Another process holds the lock until it dies, however it dies.
TEST(FileLock, AnotherProcessHoldsItUntilItIsKilled) {
  test::TempDir dir;
  const fs::path path = dir / "copia.dsk.lock";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FileLock held;
    const char answer = held.try_lock(path) == FileLock::Outcome::taken ? 'y' : 'n';
    (void)!write(ready[1], &answer, 1);
    // Sleeps with the lock held, so it ends by the parent's SIGKILL and no destructor gets to
    // release it.
    pause();
    _exit(0);
  }
  char answer = 0;
  // Blocks until the child has tried the lock; without it the parent could get there first.
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'y');
  FileLock mine;
  EXPECT_EQ(mine.try_lock(path), FileLock::Outcome::busy);
  kill(child, SIGKILL);
  // Once the child is reaped, the system has closed its descriptors.
  waitpid(child, nullptr, 0);
  EXPECT_EQ(mine.try_lock(path), FileLock::Outcome::taken);
  close(ready[0]);
  close(ready[1]);
}

TEST(FileLock, AFolderThatCannotBeMadeLeavesTheLockUnavailable) {
  test::TempDir dir;
  dir.write("archivo", "x");
  FileLock lock;
  EXPECT_EQ(lock.try_lock(dir / "archivo" / "copia.lock"), FileLock::Outcome::unavailable);
  EXPECT_FALSE(lock.held());
}

}  // namespace
}  // namespace plena

#pragma once
// The user's private directory for the show's message endpoints and its shared block: a real
// directory (never a link), owned by this user, mode 0700, so that no one else can create,
// replace or lock a name in it.
//
// $C64SHOW_RUNTIME_DIR when set (tests give each run its own); else $XDG_RUNTIME_DIR/c64show;
// else /tmp/c64show-<uid>; and when that name is held by anything but our own private
// directory (another user can create it first), <home>/.c64show-runtime, which no one else
// can occupy. The show and an emulator of the same user, started with the same environment,
// arrive at the same directory.
#include <string>

namespace platform {

// The directory with a trailing '/', created when missing; empty when none is usable.
std::string RuntimeDirectory();

// Why RuntimeDirectory() is empty, naming the folder and the reason it was refused; "" when
// there is one.
std::string RuntimeDirectoryProblem();

// True when `path` is (or could be made) a private directory of ours: created 0700 when
// missing; an existing one must be a directory of this user (a link is refused, not
// followed); permissions for others are taken away. Its parent must keep its entries: owned
// by us or root and writable by no one else, unless sticky; otherwise another user could
// rename the directory and put a link in its place.
bool MakePrivateDirectory(const std::string& path);

// The same checks, and the directory held open (O_DIRECTORY, close-on-exec); -1 when it is not
// private. Names created through it are removed through it, whatever its path names later.
int OpenPrivateDirectory(const std::string& path);

}  // namespace platform

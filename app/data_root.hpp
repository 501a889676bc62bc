#pragma once
#include <filesystem>
#include <optional>
#include <system_error>

#include "util/user_folders.hpp"

namespace plena {

// The datadir option, else PLENUMBRA_HOME (empty counts as unset), else the folder at or
// above the program's folder that holds data/machines, else the program's folder.
// Given values are used as they are, without checking that they exist.
std::filesystem::path resolve_data_root(const std::optional<std::filesystem::path>& datadir);

// The search from the program's folder upwards; a bare root is never tested.
std::filesystem::path find_data_root(const std::filesystem::path& program_folder);

bool has_machine_folder(const std::filesystem::path& folder) noexcept;

// The full path of the running executable, or nothing when the system does not say.
std::optional<std::filesystem::path> executable_path();

// Whether a folder is there, or is missing and a first write could make it: the nearest
// part of the path that exists leads to a folder. A link on the way that loops or leads
// to nothing, or a file on the way, makes it unreachable.
bool folder_reachable(const std::filesystem::path& folder);

// A link that never reaches a folder: one that loops, one to nothing or one to a file.
bool link_to_no_folder(const std::filesystem::path& path);

// A name that is there but is no folder nor a link: a file, a device, a pipe.
bool something_not_folder(const std::filesystem::path& path);

// Why a folder that is there cannot be read: no permission to list it, or to enter it and
// open what it lists. None when it can be, or when nothing is there.
std::error_code folder_unreadable(const std::filesystem::path& folder);

// Joins the five folder names; creates and tests nothing.
UserFolders user_folders(const std::filesystem::path& data_root);

}  // namespace plena

#pragma once

namespace plena::cli {

// Loads later libraries from the system folder only (Windows; nothing elsewhere).
void restrict_library_search() noexcept;

// A windowed program started from a console has no standard streams of its own: attach
// to the parent's console and reopen the streams that are missing. Nothing elsewhere.
void attach_console() noexcept;

}  // namespace plena::cli

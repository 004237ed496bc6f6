#pragma once

// The paths a test program is built with (ketra_test_path in
// cmake/KetraModules.cmake): each macro is defined, as one of the names
// below, only for the programs that have it, so "#ifdef NIMBARA_DATA_DIR"
// still tells whether the build made the game's data.  The build writes the
// paths into a small source of each program, so no other source holds the
// path of its checkout.
extern "C"
{
extern const char ketra_test_path_ketra_source_dir[];
extern const char ketra_test_path_nimbara_data_dir[];
extern const char ketra_test_path_nimbara_datagen[];
extern const char ketra_test_path_nimbara_game_exe[];
extern const char ketra_test_path_nimbara_level_explorer[];
extern const char ketra_test_path_nimbara_level_runner[];
extern const char ketra_test_path_nimbara_plays_dir[];
extern const char ketra_test_path_nimbara_sample_data[];
}

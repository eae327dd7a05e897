#pragma once
// The module `kzpano-field`: the code that needs GDAL or Exiv2 (and the many
// libraries they bring), for a program that seldom needs it. The window loads
// it on first use instead of at start-up; the commands link that code directly.

#include <QString>

#include <variant>

/// The module's entry `name`, loaded on the first call: from the folder
/// KZPANO_MODULE_DIR names when it is set, else beside the program, else
/// where the install puts it; or the message saying it could not be loaded.
[[nodiscard]] std::variant<void (*)(), QString> FieldModuleEntry(const char* name);

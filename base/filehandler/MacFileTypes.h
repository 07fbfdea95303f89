#pragma once

#include <QString>

// The Mac type and creator of files, from the file system or the file's
// AppleDouble companion, and the PC extension the type table gives them.
namespace MacFileTypes {

bool getFileInfo(const QString& path, QString& type, QString& creator);
bool getExtension(const QString& path, QString& extension);
// The file, or a visible file directly in the folder, has the extension
// (with or without its leading ".") by its own suffix or by the table.
bool isType(const QString& path, const QString& extension);

}  // namespace MacFileTypes

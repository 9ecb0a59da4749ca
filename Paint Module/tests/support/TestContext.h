#pragma once
#include "CHeadlessApplicationContext.h"

#include <QTemporaryDir>

#include <filesystem>

// Options of a headless application whose folders live in a test's temporary folder:
// the application folder "app" (created, with its "Temp") and the profile folder "profile".
inline CHeadlessApplicationContext::Options TestContextOptions(const QTemporaryDir& dir)
{
    const std::filesystem::path root = dir.path().toStdString();
    CHeadlessApplicationContext::Options options;
    options.applicationFolder = root / "app";
    options.profileFolder = root / "profile";
    std::filesystem::create_directories(options.applicationFolder / "Temp");
    return options;
}

#pragma once
#include "CHeadlessApplicationContext.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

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

// A test run under such an application (the headless one, or a subclass of it that the
// test needs), installed for the test's duration.
template <typename Context = CHeadlessApplicationContext>
class HeadlessTestWith : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_context = std::make_unique<Context>(TestContextOptions(m_dir));
        CApplicationContext::setShared(m_context.get());
    }
    void TearDown() override { CApplicationContext::setShared(nullptr); }

    QTemporaryDir m_dir;
    std::unique_ptr<Context> m_context;
};
using HeadlessTest = HeadlessTestWith<>;

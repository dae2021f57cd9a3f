// A test that makes files with other programs in a folder of its own, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class JudgeDir : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string dir = (std::filesystem::temp_directory_path() / "kaxo-judge-XXXXXX").string();
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        dir_ = dir;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Runs a shell command quietly; the test fails when it does.
    void run(const std::string& command) {
        const std::string quiet = command + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(quiet.c_str()), 0) << command;
    }

  private:
    std::string dir_;
};

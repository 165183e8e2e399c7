// A test that runs the lingu program with its registry, dictionary folder
// and data directory in a temporary directory of its own.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/command_output.h"
#include "tests/support/temp_dir.h"

namespace lingu::test {

class LinguInTempDirs : public ::testing::Test {
 protected:
  // Runs `lingu ARGS` there, its standard error joined to its output.
  CommandOutcome run(const std::string& args) {
    const std::string command = "LINGU_CONFIG='" + dir_.file("registry") + "' LINGU_DICT_DIR='" +
                                dir_.file("dict") + "' LINGU_DATA='" + dir_.path() + "' '" +
                                LINGU_HOST_PATH + "' " + args + " 2>&1";
    return RunCommand(command);
  }
  TempDir dir_;
};

}  // namespace lingu::test

#include "cli/command_line.h"

#include <gtest/gtest.h>

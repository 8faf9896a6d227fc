// The test files' common headers: the base set and GoogleTest.
#pragma once

#include "base.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

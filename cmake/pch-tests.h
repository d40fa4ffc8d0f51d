// Precompiled into the test programs (cmake/Precompile.cmake): the project's common headers
// and GoogleTest, which every test file includes and which costs more to read than most
// tests take to compile.
#pragma once

#include "pch.h"

#include <gtest/gtest.h>

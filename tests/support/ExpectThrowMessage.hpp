#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <string>

// Checks that statement throws an ExceptionType whose what() is exactly message.
#define EXPECT_THROW_MSG(statement, ExceptionType, message)                      \
  do {                                                                           \
    try {                                                                        \
      statement;                                                                 \
      ADD_FAILURE() << "no exception from: " #statement;                         \
    } catch (const std::exception& error_) {                                     \
      EXPECT_NE(nullptr, dynamic_cast<const ExceptionType*>(&error_))            \
          << "not a " #ExceptionType ": " << error_.what();                      \
      EXPECT_EQ(std::string(message), std::string(error_.what())) << #statement; \
    }                                                                            \
  } while (false)

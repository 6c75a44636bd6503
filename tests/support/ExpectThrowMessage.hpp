#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <string>

// Runs statement and checks that it throws ExceptionType with exactly message.
#define EXPECT_THROW_MSG(statement, ExceptionType, message)                     \
  do {                                                                          \
    try {                                                                       \
      statement;                                                                \
      ADD_FAILURE() << "no exception from: " #statement;                        \
    } catch (const ExceptionType& error_) {                                     \
      EXPECT_EQ(std::string(message), std::string(error_.what())) << #statement; \
    } catch (const std::exception& other_) {                                    \
      ADD_FAILURE() << "wrong exception type from " #statement ": " << other_.what(); \
    }                                                                           \
  } while (false)

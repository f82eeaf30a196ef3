// Tests replace the program's fatal halt with one that throws, so a test can assert the exact log text.
#pragma once

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

// Thrown by the test halt procedure; Log is the whole ErrorLog at the moment of the halt.
struct HaltException : std::runtime_error {
    explicit HaltException(const std::string& log) : std::runtime_error(log), Log(log) {}
    std::string Log;
};

// Installs the throwing halt procedure (test_main does this for every test program).
void InstallThrowingHalt();

// The message of the last halt: the log without its leading line feed and carriage return.
std::string LastHaltMessage(const HaltException& e);

// Runs the statement and expects a halt whose newest log line equals message.
#define EXPECT_HALT(statement, message)                                                                      \
    do {                                                                                                     \
        bool halted_ = false;                                                                                \
        try {                                                                                                \
            statement;                                                                                       \
        } catch (const HaltException& e_) {                                                                  \
            halted_ = true;                                                                                  \
            EXPECT_EQ(LastHaltMessage(e_), std::string(message));                                            \
        }                                                                                                    \
        EXPECT_TRUE(halted_) << "expected a fatal halt: " << (message);                                      \
    } while (0)

// Runs the statement and expects a halt whatever its message.
#define EXPECT_ANY_HALT(statement)                                                                           \
    do {                                                                                                     \
        bool halted_ = false;                                                                                \
        try {                                                                                                \
            statement;                                                                                       \
        } catch (const HaltException&) {                                                                     \
            halted_ = true;                                                                                  \
        }                                                                                                    \
        EXPECT_TRUE(halted_) << "expected a fatal halt";                                                     \
    } while (0)

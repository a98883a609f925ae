// The entry of every test program. It takes the locale of its environment,
// as the program does at start-up, so that the suite run under a German or a
// Turkish locale shows what a user there would meet: a decimal comma, or an
// upper-case I that is not the capital of i.

#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include <gtest/gtest.h>
TEST(Selection, Placeholder) {}

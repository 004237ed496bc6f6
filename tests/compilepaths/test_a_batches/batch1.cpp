// Written by the build: a batch of test_a's sources compiled as one.
#include "/checkout/tests/a.cpp"
#include "/checkout/tests/b.cpp"

// Written by the build: a batch of test_b's sources compiled as one, in a
// build folder beside the checkout.
#include "../../../checkout/tests/a.cpp"
#include "../../../checkout/tests/b.cpp"

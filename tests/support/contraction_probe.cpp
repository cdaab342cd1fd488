#include "support/contraction_probe.h"

// Built twice, under each name of the header in turn (the build sets OVALITH_PROBE), so that
// the two differ in their flags only.
double OVALITH_PROBE(double a, double b, double c) { return (a * b) + c; }

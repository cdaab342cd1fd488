#pragma once

// a * b + c, compiled with exactly the flags of the program's own sources.
double ProductPlusSum(double a, double b, double c);
// The same, compiled with those flags and contraction allowed: the control that shows whether
// this target fuses a multiply and an add at all.
double ProductPlusSumContracted(double a, double b, double c);

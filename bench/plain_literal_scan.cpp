// A plain program that runs the literal scan on the default inputs and prints its listing:
// the whole-process baseline for solariv-sweep. No checks, no figures, nothing but the loops.
#include <cmath>
#include <cstdio>

int main() {
  const double S = 0.5, Jph = 0.01, Rs = 10, Rsh = 50000, Jo = 1e-13, n = 1, T = 300;
  const double q = 1.602e-19, k = 1.381e-23, Io = Jo * S;
  for (double V = -0.2; V < 0.8; V += 0.001) {
    for (double I = -0.0051; I < 0.01; I += 1e-7) {
      const double Vd = V - Rs * I;
      const double Id = (std::exp(q * Vd / (n * k * T)) - 1) * Io;
      const double Icalc = Id - Jph * S + Vd / Rsh;
      if (std::fabs(I - Icalc) <= 5e-8) std::printf("%.15G     %.15G\n", V, I * 1000);
    }
  }
}

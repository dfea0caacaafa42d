// The two numeric routines dlib's face finder calls (a matrix product and a singular value
// decomposition), bound to BLAS and LAPACK when first called. Linked directly, those libraries
// and the Fortran run-time under LAPACK would be loaded and bound at every start of the
// program, long before anyone asks for landmarks; most sessions never do.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

void* bindNumeric(const char* library, const char* name)
{
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    void* symbol = handle ? dlsym(handle, name) : nullptr;
    if (!symbol) {
        const char* reason = dlerror();
        std::fprintf(stderr, "Lumisage: %s not found in %s: %s\n", name, library,
                     reason ? reason : "no such symbol");
        std::abort();
    }
    return symbol;
}

} // namespace

// The argument lists are dlib's declarations, enumerations passed as the ints they are.
extern "C" void cblas_dgemm(int order, int transA, int transB, int m, int n, int k, double alpha,
                            const double* a, int lda, const double* b, int ldb, double beta,
                            double* c, int ldc)
{
    using Routine = void (*)(int, int, int, int, int, int, double, const double*, int,
                             const double*, int, double, double*, int);
    static const auto routine =
        reinterpret_cast<Routine>(bindNumeric("libblas.so.3", "cblas_dgemm"));
    routine(order, transA, transB, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

extern "C" void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n,
                        double* a, const int* lda, double* s, double* u, const int* ldu,
                        double* vt, const int* ldvt, double* work, const int* lwork, int* info)
{
    // A Fortran routine: the lengths of its two one-letter string arguments follow the others.
    using Routine = void (*)(const char*, const char*, const int*, const int*, double*,
                             const int*, double*, double*, const int*, double*, const int*,
                             double*, const int*, int*, std::size_t, std::size_t);
    static const auto routine =
        reinterpret_cast<Routine>(bindNumeric("liblapack.so.3", "dgesvd_"));
    routine(jobu, jobvt, m, n, a, lda, s, u, ldu, vt, ldvt, work, lwork, info, 1, 1);
}

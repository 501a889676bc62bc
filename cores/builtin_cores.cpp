#include "sdk/plena_core.h"

// The built-in cores in the order the host registers and lists them: test, spectrum,
// zx81_ace, cpc, msx. A family not linked into this build has a null entry, which the
// host passes over.
extern "C" const plena_core_entry_fn plena_builtin_cores[PLENA_BUILTIN_CORE_COUNT] = {
    &plena_core_entry_test, &plena_core_entry_spectrum, &plena_core_entry_zx81_ace,
    &plena_core_entry_cpc,  &plena_core_entry_msx,
};

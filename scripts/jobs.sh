# Sourced by the scripts that build: how many compile jobs run at once. Two more than the
# processors, as ninja chooses by itself: a job waiting on the disk or on a link leaves its
# processor to another, and on a host busy with other work the build keeps its share of it.
# PLENUMBRA_JOBS sets another number.
build_jobs() { echo "${PLENUMBRA_JOBS:-$(($(nproc) + 2))}"; }

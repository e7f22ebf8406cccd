"""The release build of what the sections run, through scripts/build."""

import os
import subprocess

from .common import ROOT, BenchError, log

CONFIGURE = ["-DCMAKE_BUILD_TYPE=Release", "-DTICKERLUM_TESTS=OFF", "-DTICKERLUM_BENCH=ON"]


def build(build_dir, programs):
    """Configures build_dir for release and builds the programs, each with what it needs."""
    log(f"== build ({build_dir}, Release)")
    targets = [argument for program in programs for argument in ("--target", program)]
    result = subprocess.run([ROOT / "scripts" / "build", *targets, *CONFIGURE],
                            env=dict(os.environ, TICKERLUM_BUILD_DIR=str(build_dir)),
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        raise BenchError(f"the build failed ({result.returncode}):\n{result.stdout[-3000:]}")


def check(build_dir, programs):
    """BenchError unless every program is in build_dir, ready to run."""
    missing = [p for p in programs if not os.access(build_dir / p, os.X_OK)]
    if missing:
        raise BenchError(f"not built in {build_dir}: {', '.join(missing)}")

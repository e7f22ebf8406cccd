"""tickerlum started against the simulators."""

import os
import subprocess

from .xserver import x_environment


def start_program(processes, binary, output, display=None, quote_base=None, com3=None,
                  **variables):
    """Starts tickerlum with its standard output and error to output.

    display: a private X server's, where it runs on Qt's xcb platform; None, the desktop's own.
    quote_base, com3: TICKERLUM_QUOTE_BASE and TICKERLUM_COM3; None leaves them unset, so that
    the settings file or the defaults decide. variables: more of its environment
    (XDG_RUNTIME_DIR=..., XDG_CONFIG_HOME=...)."""
    environment = dict(os.environ) if display is None else x_environment(display)
    if display is not None:
        environment["QT_QPA_PLATFORM"] = "xcb"
    for name, value in (("TICKERLUM_QUOTE_BASE", quote_base), ("TICKERLUM_COM3", com3)):
        if value is None:
            environment.pop(name, None)
        else:
            environment[name] = value
    environment.update({name: str(value) for name, value in variables.items()})
    with open(output, "w") as out:
        return processes.start([binary], env=environment, stdin=subprocess.DEVNULL, stdout=out,
                               stderr=subprocess.STDOUT)

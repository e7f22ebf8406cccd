"""The two simulators the program runs against, and what they print first: tickerlum-quotesim
its base address ("base http://127.0.0.1:N/"), tickerlum-devsim its device
("TICKERLUM_COM3=/dev/pts/N"). Each start gives (process, that value), or DriveError with what
the simulator said when it ended, or printed nothing, within the time; name is the simulator in
that message."""

import shlex
import subprocess
import sys
import threading

from .processes import DriveError, running, until

BASE_LINE = "base "
DEVICE_LINE = "TICKERLUM_COM3="


def printed(path, prefix):
    """The rest of the first line of the file that starts with prefix; None when there is none.
    A terminal's carriage returns are left out."""
    try:
        text = path.read_text(errors="replace")
    except FileNotFoundError:
        return None
    for line in text.replace("\r", "").splitlines():
        if line.startswith(prefix):
            return line[len(prefix):].strip() or None
    return None


def _wait_for_line(process, output, prefix, seconds, name, said):
    until(lambda: printed(output, prefix) or not running(process), seconds)
    value = printed(output, prefix)
    if value is None:
        text = said.read_text(errors="replace").strip() if said.exists() else ""
        raise DriveError(f"{name} did not start" + (f": {text}" if text else ""))
    return value


def start_quotesim(processes, binary, arguments, output, requests, seconds=10,
                   name="tickerlum-quotesim"):
    """tickerlum-quotesim with the arguments and --log-requests: what it prints goes to output,
    its log of requests (standard error, with any error) to requests. Its base address."""
    with open(output, "w") as out, open(requests, "w") as log:
        process = processes.start([binary, *arguments, "--log-requests"],
                                  stdin=subprocess.DEVNULL, stdout=out, stderr=log)
    return process, _wait_for_line(process, output, BASE_LINE, seconds, name, requests)


def start_devsim(processes, binary, arguments, output, shown=None, seconds=10,
                 name="tickerlum-devsim"):
    """tickerlum-devsim with the arguments; what it prints goes to output. Its device path.

    shown: None keeps its output to the file; "echo" also copies its standard output to ours;
    "terminal" gives it a terminal of its own through script(1), so that it draws the display
    in ours (the process is then the simulator, which script started)."""
    command = [str(binary), *map(str, arguments)]
    if shown == "terminal":
        pid_file = output.with_name(output.name + ".pid")
        shell = f"echo $$ >{shlex.quote(str(pid_file))}; exec {shlex.join(command)}"
        wrapper = processes.start(["script", "-qfec", shell, output], stdin=subprocess.DEVNULL)

        def pid():  # once the shell has written it whole
            text = pid_file.read_text() if pid_file.exists() else ""
            return int(text) if text.endswith("\n") else None

        if not until(lambda: pid() or wrapper.poll() is not None, seconds) or not pid():
            raise DriveError(f"{name} did not start")
        process = processes.adopt(pid())
    elif shown == "echo":
        process = processes.start(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
        threading.Thread(target=_copy, args=(process.stdout, output), daemon=True).start()
    else:
        with open(output, "w") as out:
            process = processes.start(command, stdin=subprocess.DEVNULL, stdout=out,
                                      stderr=subprocess.STDOUT)
    return process, _wait_for_line(process, output, DEVICE_LINE, seconds, name, output)


def _copy(stream, path):
    """Copies what a child prints to the file and to our standard output, as tee(1) does."""
    with open(path, "wb") as copy:
        for line in iter(stream.readline, b""):
            for out in (copy, sys.stdout.buffer):
                out.write(line)
                out.flush()


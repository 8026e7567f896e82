// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbusDaemon.h"

namespace tobrin::test {

namespace {

// Started by this absolute path; PATH is not searched.
constexpr const char* daemonProgram = "/usr/bin/dbus-daemon";

// The bus socket is made inside `folder`, so it goes away with the test's temporary folder; the
// machine's service folder is added only when activation is asked for.
std::string configuration(const std::string& folder, bool activateInstalledServices) {
    return R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" +
           folder + R"(</listen>
  )" + (activateInstalledServices ? "<servicedir>/usr/share/dbus-1/services</servicedir>" : "") +
           R"(
  <auth>EXTERNAL</auth>
  <!-- A session bus's limits, as the machine's session.conf sets them: large messages get through. -->
  <limit name="max_incoming_bytes">1000000000</limit>
  <limit name="max_outgoing_bytes">1000000000</limit>
  <limit name="max_message_size">1000000000</limit>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
}

} // namespace

DbusDaemon::~DbusDaemon() {
    stop();
}

bool DbusDaemon::start(const Options& daemonOptions) {
    // Fails before starting anything when the folder could not be made or bus.conf could not be
    // written; error() then names the step, and address() is set only on success.
    if (!m_folder.isValid() ||
        !m_folder.writeFile("bus.conf",
                            configuration(m_folder.path(), daemonOptions.activateInstalledServices))) {
        m_error = "cannot write the bus configuration";
        return false;
    }
    ChildProcess::Options options;
    // The daemon complains on standard error when it may not raise its file limit; that is noise.
    options.captureError = false;
    options.input = ChildProcess::Input::Null;
    options.environment = daemonOptions.environment;
    // --print-address=1 sends the address to standard output, which ChildProcess pipes, and
    // --nofork keeps the daemon itself as the child whose pid stop() signals.
    const std::vector<std::string> arguments{"--config-file=" + m_folder.filePath("bus.conf"),
                                             "--print-address=1", "--nofork", "--nopidfile"};
    if (!m_process.start(daemonProgram, arguments, options)) {
        m_error = std::string("cannot start ") + daemonProgram;
        return false;
    }
    // The address is the first line of output; the wait also ends if the daemon exits before
    // printing it.
    auto line = m_process.readLine(daemonOptions.addressWait);
    if (!line || line->empty()) {
        m_error = "dbus-daemon printed no address";
        return false;
    }
    m_address = *line;
    return true;
}

void DbusDaemon::stop() {
    m_process.stop();
}

} // namespace tobrin::test

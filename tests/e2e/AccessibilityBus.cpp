/*
 * Starts a private dbus-daemon for one test, hands its address to the program, then reads the
 * program's window over the accessibility bus that the session bus reports. Every query is a
 * blocking D-Bus call on the accessibility connection, which application() opens on first use, so
 * statusBar, statusText, boxTexts and watchStatusBar all go through it. Nodes are (service, object
 * path) pairs walked down from the registry root: application, its windows, then their direct
 * children. The status bar node is cached once found, and watchStatusBar subscribes to its
 * name-change signal so onPropertyChange can record each new text.
 */
#include "AccessibilityBus.h"

#include "Polling.h"
#include "ProgramUnderTest.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QProcessEnvironment>

namespace {

using namespace std::chrono_literals;

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
// Each blocking call gives up after two seconds and then yields a non-reply message, which every
// caller below treats as failure.
constexpr int kCallTimeoutMs = 2000;

} // namespace

AccessibilityBus::AccessibilityBus(QString folder) : folder_(std::move(folder)) {}

AccessibilityBus::~AccessibilityBus() {
    // The accessibility connection is registered under a name; disconnecting by that name releases
    // it before the daemon is stopped.
    if (accessibility_)
        QDBusConnection::disconnectFromBus(accessibility_->name());
    // The accessibility bus and its registry end with the session bus they were started on.
    daemon_.stop();
}

bool AccessibilityBus::start(QString* error) {
    const QString socket = folder_ + QStringLiteral("/session-bus");
    sessionAddress_ = QStringLiteral("unix:path=") + socket;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // at-spi-bus-launcher puts the accessibility bus's socket under the runtime folder.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_);
    environment.remove(QStringLiteral("DISPLAY"));
    daemon_.setEnvironment(environment);
    const QString output = folder_ + QStringLiteral("/dbus-output.txt");
    daemon_.setOutputFiles(output, output);
    if (!daemon_.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--address=") + sessionAddress_})) {
        *error = daemon_.errorString();
        return false;
    }
    // Waits up to ten seconds for the socket file or for the daemon to die; the second running
    // check turns an early exit into a failure even though the wait returned true.
    if (!pollUntil([&] { return QFile::exists(socket) || !daemon_.isRunning(); }, 10s) ||
        !daemon_.isRunning()) {
        *error = QStringLiteral("dbus-daemon did not come up");
        return false;
    }
    return true;
}

void AccessibilityBus::prepare(ProgramUnderTest& program) const {
    program.setEnvironmentVariable(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionAddress_);
    program.setEnvironmentVariable(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"),
                                   QStringLiteral("1"));
}

bool AccessibilityBus::connectToAccessibilityBus() {
    if (accessibility_)
        return true;
    // Names built from this object's address keep the connections of two instances apart.
    const QString sessionName = QStringLiteral("tickerlum-e2e-session-%1").arg(quintptr(this));
    const QDBusConnection session = QDBusConnection::connectToBus(sessionAddress_, sessionName);
    const QDBusMessage reply =
        session.call(QDBusMessage::createMethodCall(
                         QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                         QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                     QDBus::Block, kCallTimeoutMs);
    // The session connection is only needed to ask org.a11y.Bus for the accessibility bus address,
    // so it is closed right away.
    QDBusConnection::disconnectFromBus(sessionName);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const QString name = QStringLiteral("tickerlum-e2e-a11y-%1").arg(quintptr(this));
    QDBusConnection bus = QDBusConnection::connectToBus(reply.arguments().first().toString(), name);
    if (!bus.isConnected()) {
        // A failed connection still holds its name, so it is released here and a later call can
        // try again.
        QDBusConnection::disconnectFromBus(name);
        return false;
    }
    accessibility_ = bus;
    return true;
}

QList<AccessibilityBus::Node> AccessibilityBus::children(const Node& node) const {
    const QDBusMessage reply =
        accessibility_->call(QDBusMessage::createMethodCall(node.service, node.path, kAccessible,
                                                            QStringLiteral("GetChildren")),
                             QDBus::Block, kCallTimeoutMs);
    QList<Node> nodes;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return nodes;
    // GetChildren answers an array of (string, object path) structures, each naming a child's
    // service and path; an error reply gives an empty list.
    const QDBusArgument array = reply.arguments().first().value<QDBusArgument>();
    array.beginArray();
    while (!array.atEnd()) {
        QString service;
        QDBusObjectPath path;
        array.beginStructure();
        array >> service >> path;
        array.endStructure();
        nodes.append({service, path.path()});
    }
    array.endArray();
    return nodes;
}

QString AccessibilityBus::name(const Node& node) const {
    QDBusMessage call = QDBusMessage::createMethodCall(
        node.service, node.path, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    // Properties.Get on the Accessible interface's Name wraps the answer in a variant, unpacked
    // below; any error gives an empty name.
    call << kAccessible << QStringLiteral("Name");
    const QDBusMessage reply = accessibility_->call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant().toString();
}

QString AccessibilityBus::roleName(const Node& node) const {
    const QDBusMessage reply =
        accessibility_->call(QDBusMessage::createMethodCall(node.service, node.path, kAccessible,
                                                            QStringLiteral("GetRoleName")),
                             QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().toString();
}

// Fails when the accessibility bus cannot be reached; otherwise the first registry child named
// tickerlum is taken as the program.
std::optional<AccessibilityBus::Node> AccessibilityBus::application() {
    if (!connectToAccessibilityBus())
        return std::nullopt;
    // The registry lists the applications on the bus: here only the program.
    for (const Node& node :
         children({kRegistry, QStringLiteral("/org/a11y/atspi/accessible/root")}))
        if (name(node) == QStringLiteral("tickerlum"))
            return node;
    return std::nullopt;
}

// Once found the node is kept, so later reads skip the walk; while it is not found each call walks
// again.
std::optional<AccessibilityBus::Node> AccessibilityBus::statusBar() {
    if (statusBar_)
        return statusBar_;
    const std::optional<Node> program = application();
    if (!program)
        return std::nullopt;
    // Only the program's windows and their direct children are searched, so a status bar nested
    // deeper is not found.
    for (const Node& window : children(*program))
        for (const Node& control : children(window))
            if (roleName(control) == QStringLiteral("status bar"))
                return statusBar_ = control;
    return std::nullopt;
}

std::optional<QString> AccessibilityBus::statusText() {
    const std::optional<Node> bar = statusBar();
    if (!bar)
        return std::nullopt;
    return name(*bar);
}

QStringList AccessibilityBus::boxTexts() {
    QStringList texts;
    const std::optional<Node> program = application();
    if (!program)
        return texts;
    for (const Node& window : children(*program)) {
        // Windows whose role is not alert message are skipped, so only message boxes contribute
        // texts.
        if (roleName(window) != QStringLiteral("alert message"))
            continue;
        // The box's labels: its icon (no name) and its text.
        for (const Node& control : children(window))
            if (roleName(control) == QStringLiteral("label") && !name(control).isEmpty())
                texts << name(control);
    }
    return texts;
}

bool AccessibilityBus::watchStatusBar() {
    if (watching_)
        return true;
    // statusBar also connects to the accessibility bus, so after this wait both accessibility_ and
    // statusBar_ are set.
    if (!pollUntil([&] { return statusBar().has_value(); }, 10s))
        return false;
    // Applications send an event only while someone has asked the registry for it.
    QDBusMessage registerEvent =
        QDBusMessage::createMethodCall(kRegistry, QStringLiteral("/org/a11y/atspi/registry"),
                                       kRegistry, QStringLiteral("RegisterEvent"));
    registerEvent << QStringLiteral("object:property-change:accessible-name");
    // The answer to RegisterEvent is not checked; only the signal connection decides the result.
    accessibility_->call(registerEvent, QDBus::Block, kCallTimeoutMs);
    // Subscribes only to PropertyChange signals sent from the status bar's own service and path.
    watching_ = accessibility_->connect(
        statusBar_->service, statusBar_->path, QStringLiteral("org.a11y.atspi.Event.Object"),
        QStringLiteral("PropertyChange"), this, SLOT(onPropertyChange(QDBusMessage)));
    return watching_;
}

void AccessibilityBus::onPropertyChange(const QDBusMessage& message) {
    // Qt's bridge names the object whose name changed, not the new name: read it now.
    const QList<QVariant> arguments = message.arguments();
    // The first argument names the changed property; changes to other properties are ignored.
    if (!arguments.isEmpty() && arguments[0].toString() == QStringLiteral("accessible-name"))
        statusHistory_ << name(*statusBar_);
}

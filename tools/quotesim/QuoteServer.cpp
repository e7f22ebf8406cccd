/*
 * Serves simulated quotes over HTTP and shapes each answer with the configured fault rules.
 * handleRequest takes the raw request line noted by RequestLineTap and turns away anything but a
 * GET for a list= target. It then asks plan to walk the rules for the response kind, the total
 * delay and the body-changing faults. body builds the text from the StockTable's next figures
 * right away, and answer writes it either at once or from a timer. The rules' counters, the
 * request count and the cookie count are shared by all requests.
 */
#include "QuoteServer.h"

#include "RequestLineTap.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <memory>

namespace {

using Status = QHttpServerResponder::StatusCode;

struct Target {
    QByteArray prefix; // the path up to its last '/'
    QByteArray key;    // percent-decoded
    bool isQuote = false;
};

// Drops any query, then splits at the last '/': /q/list=sh600010?x=1 gives prefix /q and key
// sh600010, and /list=x gives an empty prefix. A path with no '/', or whose last segment does not
// start with list=, is no quote.
Target parseTarget(const QByteArray& rawTarget) {
    Target target;
    const qsizetype query = rawTarget.indexOf('?');
    const QByteArray path = query < 0 ? rawTarget : rawTarget.left(query);
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0 || !path.mid(slash + 1).startsWith("list="))
        return target;
    target.prefix = path.left(slash);
    target.key = QByteArray::fromPercentEncoding(path.mid(slash + 1 + 5));
    target.isQuote = true;
    return target;
}

// Decodes the key's bytes as GBK so the log can carry it as a JSON string.
QString gbkText(const QByteArray& bytes) {
    QStringDecoder decoder("GBK");
    return decoder.decode(bytes);
}

} // namespace

// What one request is to get: status is read only for Status and location only for Redirect, while
// handleRequest fills in body after planning.
struct QuoteServer::Plan {
    enum class Response { Quote, Status, Drop, Truncate, Redirect };
    Response response = Response::Quote;
    int status = 200;
    int delayMs = 0;
    QByteArray location;
    QList<FaultRule> bodyFaults; // in option order
    QByteArray body;
};

QuoteServer::QuoteServer(StockTable& stocks, QList<FaultRule> faults, bool logRequests,
                         QObject* parent)
    : QAbstractHttpServer(parent), stocks_(stocks), faults_(std::move(faults)),
      logRequests_(logRequests) {}

bool QuoteServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    QByteArray requestLine = RequestLineTap::takeRequestLine(socket);
    if (requestLine.isEmpty()) // not seen by the tap; the parsed request is the next best
        requestLine =
            "? " + request.url().toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) + " ?";
    ++requests_;
    if (logRequests_)
        log(requestLine, request);

    // Word 1 of the request line is the raw target; the fallback line above has the same shape,
    // with '?' in place of the method and the version.
    const Target target = parseTarget(requestLine.split(' ').value(1));
    if (request.method() != QHttpServerRequest::Method::Get || !target.isQuote) {
        makeResponder(request, socket)
            .write(QByteArray("Only GET <prefix>/list=<key> is served here.\n"), "text/plain",
                   Status::NotFound);
        return true;
    }

    // Figures move per request, in the order requests arrive, whatever their delays.
    auto planned = std::make_shared<Plan>(plan(target.prefix, target.key));
    planned->body = body(target.key, planned->bodyFaults);
    // Drop and Truncate go through the timer even with no delay, so the socket is aborted or
    // closed outside this handler; a 0 ms timer fires on a later pass of the event loop.
    const bool now = planned->delayMs == 0 && planned->response != Plan::Response::Drop &&
                     planned->response != Plan::Response::Truncate;
    if (now) {
        answer(request, socket, *planned);
        return true;
    }
    // Later, outside the HTTP server's handling of this request, and never once the socket is
    // gone: the request object lives exactly as long as its socket.
    const QHttpServerRequest* pending = &request;
    QTimer::singleShot(planned->delayMs, socket,
                       [this, pending, socket, planned] { answer(*pending, socket, *planned); });
    return true;
}

void QuoteServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    makeResponder(request, socket).write(Status::NotFound);
}

// Every rule is claimed on every quote request, even after a response is chosen, so counts and
// skips advance for all matching rules. Delays add up: delay:100 and delay:50 give 150 ms. Among
// status, drop, truncate and redirect, the first claimed one sets the response; kinds that change
// the body are collected in option order.
QuoteServer::Plan QuoteServer::plan(const QByteArray& prefix, const QByteArray& key) {
    Plan plan;
    plan.location = prefix + "/moved/list=" + key.toPercentEncoding();
    for (FaultRule& rule : faults_) {
        if (!rule.claim(key))
            continue;
        Plan::Response response = Plan::Response::Quote;
        switch (rule.kind()) {
        case FaultRule::Kind::Delay:
            plan.delayMs += rule.number();
            continue;
        case FaultRule::Kind::Status:
            response = Plan::Response::Status;
            break;
        case FaultRule::Kind::Drop:
            response = Plan::Response::Drop;
            break;
        case FaultRule::Kind::Truncate:
            response = Plan::Response::Truncate;
            break;
        case FaultRule::Kind::Redirect:
            response = Plan::Response::Redirect;
            break;
        default:
            plan.bodyFaults << rule;
            continue;
        }
        if (plan.response != Plan::Response::Quote)
            continue; // the first of these wins
        plan.response = response;
        plan.status = rule.number();
        // Only a redirect given a location has text here. Otherwise the location stays the one
        // built from the request's prefix and the percent-encoded key.
        if (!rule.text().isEmpty())
            plan.location = rule.text();
    }
    return plan;
}

QByteArray QuoteServer::body(const QByteArray& key, const QList<FaultRule>& faults) {
    QByteArray quoted;
    // An unknown key gets no figures, so quoted stays empty and the body reads var q_<key>="";.
    if (std::optional<QList<QByteArray>> figures = stocks_.nextFields(key)) {
        QList<QByteArray>& fields = *figures;
        const QDateTime now = QDateTime::currentDateTime();
        QByteArray date = now.date().toString(Qt::ISODate).toLatin1();
        const QByteArray time = now.time().toString(QStringLiteral("HH:mm:ss")).toLatin1();
        bool extraField = false;
        // Rules apply in option order, so a later date rule overrides an earlier one. Field 0 is
        // the name, field 2 the previous close and field 3 the current price.
        for (const FaultRule& rule : faults) {
            switch (rule.kind()) {
            case FaultRule::Kind::OldDate:
            case FaultRule::Kind::BadDate:
                date = rule.text();
                break;
            case FaultRule::Kind::ExtraField:
                extraField = true;
                break;
            case FaultRule::Kind::BadGbk:
                fields[0] = QByteArray("\xff\x81\x20\x80", 4) + fields[0];
                break;
            case FaultRule::Kind::ManyFields:
                // Keeps N-2 fields so that date and time make N in all: many-fields:40 keeps 38
                // and appends 2. The floor of 1 keeps the name when N is 2.
                fields.resize(std::max(1, rule.number() - 2), "0");
                break;
            case FaultRule::Kind::BadCurrent:
                fields[3] = rule.text();
                break;
            case FaultRule::Kind::BadPrevious:
                fields[2] = rule.text();
                break;
            case FaultRule::Kind::ZeroPrevious:
                fields[2] = key.startsWith("sz") ? "0.00" : "0.000";
                break;
            default:
                break;
            }
        }
        fields << date << time;
        if (extraField)
            fields << "00";
        quoted = fields.join(',');
    }

    QByteArray text = "var q_" + key + "=\"" + quoted + "\";\n";
    for (const FaultRule& rule : faults) {
        if (rule.kind() == FaultRule::Kind::NoQuotes)
            text.replace('"', "");
        if (rule.kind() == FaultRule::Kind::Huge && text.size() + 4 < rule.number())
            text += "/*" + QByteArray(rule.number() - text.size() - 4, 'x') + "*/";
    }
    return text;
}

void QuoteServer::answer(const QHttpServerRequest& request, QTcpSocket* socket, const Plan& plan) {
    // A dropped request takes no cookie number.
    if (plan.response == Plan::Response::Drop) {
        socket->abort();
        return;
    }
    const QByteArray cookie = "tlsession=" + QByteArray::number(++cookies_) + "; Path=/";
    QHttpServerResponder responder = makeResponder(request, socket);
    switch (plan.response) {
    case Plan::Response::Status:
        responder.write(QByteArray("simulated status\n"),
                        {{"Content-Type", "text/plain"}, {"Set-Cookie", cookie}},
                        Status(plan.status));
        return;
    case Plan::Response::Redirect:
        responder.write(
            QByteArray("moved\n"),
            {{"Content-Type", "text/plain"}, {"Location", plan.location}, {"Set-Cookie", cookie}},
            Status::Found);
        return;
    case Plan::Response::Truncate:
        // The length announces the whole body; the connection ends half-way through it.
        responder.writeStatusLine(Status::Ok);
        responder.writeHeader("Content-Type", "application/javascript; charset=GBK");
        responder.writeHeader("Set-Cookie", cookie);
        responder.writeHeader("Content-Length", QByteArray::number(plan.body.size()));
        // A 40-byte body announces 40 and sends 20. Unlike abort, disconnectFromHost closes only
        // once the written bytes have gone out.
        responder.writeBody(plan.body.left(plan.body.size() / 2));
        socket->disconnectFromHost();
        return;
    default:
        responder.write(
            plan.body,
            {{"Content-Type", "application/javascript; charset=GBK"}, {"Set-Cookie", cookie}},
            Status::Ok);
        return;
    }
}

// Writes one compact JSON object per line: n, and method, target and version from the raw request
// line, then the GBK-decoded key and the headers as [name, value] pairs read as Latin-1. The flush
// makes each line appear at once.
void QuoteServer::log(const QByteArray& requestLine, const QHttpServerRequest& request) const {
    const QList<QByteArray> parts = requestLine.split(' ');
    QJsonArray headers;
    for (const auto& [name, value] : request.headers())
        headers.append(QJsonArray{QString::fromLatin1(name), QString::fromLatin1(value)});
    const QJsonObject entry{
        {"n", qint64(requests_)},
        {"method", QString::fromLatin1(parts.value(0))},
        {"target", QString::fromLatin1(parts.value(1))},
        {"version", QString::fromLatin1(parts.value(2))},
        {"key", gbkText(parseTarget(parts.value(1)).key)},
        {"headers", headers},
    };
    const QByteArray line = QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

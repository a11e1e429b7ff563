#pragma once

// A loopback test peer run as a child process: waits, bounded, for its
// "LISTENING <port>" line (the node peers) or "PORT <port>" line (the Python
// peers) and keeps every "REQUEST <json>" line it prints.
// The peer ends itself when its standard input closes, so a crashed test
// never leaves it behind; stop() (also run by the destructor) closes it and
// kills it if it does not go within a few seconds.

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

class LoopbackPeer
{
public:
    ~LoopbackPeer() { stop(); }

    bool start(const QString &program, const QStringList &arguments, int timeoutMs = 20000)
    {
        stop();
        m_output.clear();
        m_requests.clear();
        m_port = 0;
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(timeoutMs)) {
            qWarning() << "peer did not start:" << program << m_process.errorString();
            return false;
        }
        QElapsedTimer timer;
        timer.start();
        while (m_port == 0 && timer.elapsed() < timeoutMs) {
            if (m_process.state() != QProcess::Running)
                break;
            m_process.waitForReadyRead(200);
            readLines();
        }
        if (m_port == 0) {
            qWarning() << "peer did not listen:" << program << m_process.readAllStandardError();
            stop();
        }
        return m_port != 0;
    }

    // The scripted HTTP peer (tests/peers/rawhttp.py), which answers each
    // request with the next of `responses`; the script is written to
    // `scriptPath` for it.
    bool startScripted(const QString &scriptPath, const QJsonArray &responses)
    {
        QFile script(scriptPath);
        const QByteArray bytes = QJsonDocument(QJsonObject{{QStringLiteral("responses"), responses}}).toJson();
        if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate) || script.write(bytes) != bytes.size())
            return false;
        script.close();
        return start(QStringLiteral(VELA_PYTHON), {QStringLiteral(VELA_PEERS_DIR "/rawhttp.py"), scriptPath,
                                                   QStringLiteral("--lifetime"), QStringLiteral("60")});
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
        readLines();
    }

    quint16 port() const { return m_port; }

    // Every request the peer reported so far, oldest first.
    QList<QJsonObject> requests()
    {
        // The peer prints a request line before it answers, so the lines of
        // finished requests are at most a moment away.
        QElapsedTimer timer;
        timer.start();
        do {
            m_process.waitForReadyRead(50);
            readLines();
        } while (timer.elapsed() < 150);
        return m_requests;
    }

    // The requests reported since the last take, forgotten here.
    QList<QJsonObject> takeRequests()
    {
        const QList<QJsonObject> taken = requests();
        m_requests.clear();
        return taken;
    }

    void clearRequests() { takeRequests(); }

    // Sends every request of this process through the peer, which reads the
    // bucket from the host name of the full address the proxy form carries,
    // so that virtual-host names need not resolve.
    void useAsProxy() const
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_port));
    }

    static void clearProxy() { QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy)); }

private:
    void readLines()
    {
        m_output += m_process.readAllStandardOutput();
        int newline;
        while ((newline = m_output.indexOf('\n')) >= 0) {
            const QByteArray line = m_output.left(newline).trimmed();
            m_output.remove(0, newline + 1);
            if (line.startsWith("LISTENING "))
                m_port = quint16(line.mid(10).toUInt());
            else if (line.startsWith("PORT "))
                m_port = quint16(line.mid(5).toUInt());
            else if (line.startsWith("REQUEST "))
                m_requests.append(QJsonDocument::fromJson(line.mid(8)).object());
        }
    }

    QProcess m_process;
    QByteArray m_output;
    QList<QJsonObject> m_requests;
    quint16 m_port = 0;
};

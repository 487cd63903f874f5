/*
 * Plays one sound file through a QMediaPlayer wired to the QAudioOutput it owns. Open checks the
 * file and sets the source, recording an error code that makes Play do nothing: 3 for a missing or
 * unreadable file, 1 for a player error, 2 for invalid media. The player's status and error
 * signals end a playing sound through Done, which calls onDone later from the event queue.
 */
#include "platform/qt_waveplayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace {

class QtWavePlayer final : public WavePlayer {
public:
    QtWavePlayer() {
        player_.setAudioOutput(&output_);
        QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, [this](QMediaPlayer::MediaStatus s) {
            // playing_ keeps an end from being reported after Stop or Close, which clear it before
            // stopping the player.
            if (s == QMediaPlayer::EndOfMedia && playing_) Done();
            if (s == QMediaPlayer::InvalidMedia) {
                error_ = 2;
                if (playing_) Done();
            }
        });
        QObject::connect(&player_, &QMediaPlayer::errorOccurred, [this](QMediaPlayer::Error e, const QString&) {
            if (e == QMediaPlayer::NoError) return;
            error_ = 1;
            if (playing_) Done();
        });
    }

    void Open(const std::string& path) override {
        error_ = 0;
        const QString p = QString::fromStdString(path);
        QFileInfo info(p);
        if (!info.isFile() || !info.isReadable()) {
            error_ = 3;  // no such file
            return;
        }
        player_.setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
        // setSource can report an error at once; later failures arrive through errorOccurred.
        if (player_.error() != QMediaPlayer::NoError) error_ = 1;
    }
    void Play() override {
        if (error_ != 0) return;
        playing_ = true;
        player_.play();
    }
    void Stop() override {
        playing_ = false;
        player_.stop();
        error_ = 0;
    }
    void Close() override {
        playing_ = false;
        player_.stop();
        // An empty source lets go of the file that was played.
        player_.setSource(QUrl());
        error_ = 0;
    }
    int Error() const override { return error_; }

private:
    // The completion event runs after the player's own signal has returned, so that it
    // may close the player.
    void Done() {
        playing_ = false;
        QMetaObject::invokeMethod(
            &player_, [this] { if (onDone) onDone(); }, Qt::QueuedConnection);
    }

    QMediaPlayer player_;
    QAudioOutput output_;
    int error_ = 0;
    bool playing_ = false;
};

}  // namespace

std::unique_ptr<WavePlayer> CreateQtWavePlayer() {
    if (QMediaDevices::audioOutputs().isEmpty()) return nullptr;
    return std::make_unique<QtWavePlayer>();
}

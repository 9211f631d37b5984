#pragma once

#include <vector>

#include <QIcon>
#include <QObject>
#include <QPixmap>

// A strip of small images of one size, addressed by position.
class TImageList final : public QObject
{
    Q_OBJECT

public:
    TImageList(int width, int height, QObject* parent);

    int width() const { return width_; }
    int height() const { return height_; }
    int count() const { return static_cast<int>(images_.size()); }

    // Images of another size are scaled to the list's size.
    void add(const QPixmap& image);
    QPixmap image(int position) const;
    QIcon icon(int position) const;

private:
    int width_;
    int height_;
    std::vector<QPixmap> images_;
};

/*
 * Brings pixmaps to one size as they are stored, then hands them out by position.
 */
#include "ImageList.h"

TImageList::TImageList(int width, int height, QObject* parent)
    : QObject(parent), width_(width), height_(height)
{}

void TImageList::add(const QPixmap& image)
{
    // Proportions are not kept: in a 16x16 list, a 32x16 image is squeezed to half its width.
    if (image.width() == width_ && image.height() == height_)
        images_.push_back(image);
    else
        images_.push_back(image.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

QPixmap TImageList::image(int position) const
{
    if (position < 0 || position >= count())
        return {};
    return images_[static_cast<std::size_t>(position)];
}

QIcon TImageList::icon(int position) const
{
    // An out-of-range position gives a null pixmap here, hence a null icon.
    const QPixmap pixmap = image(position);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

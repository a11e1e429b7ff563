/*
 * Keeps one program-wide choice of generator: a static system-backed object, or the pointer
 * installed last, which must outlive its use.
 */
#include "randomsource.h"

#include <QRandomGenerator>

namespace {
SystemRandomSource s_system;
RandomSource *s_installed = nullptr;
} // namespace

quint32 SystemRandomSource::generate()
{
    return QRandomGenerator::system()->generate();
}

RandomSource *RandomSource::instance()
{
    return s_installed ? s_installed : &s_system;
}

void RandomSource::install(RandomSource *source)
{
    s_installed = source;
}

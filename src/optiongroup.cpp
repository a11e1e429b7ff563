#include "optiongroup.h"

OptionGroup::OptionGroup(QObject *parent)
    : QObject(parent)
{
}

OptionGroup::~OptionGroup() = default;

/*
 * Builds the database layer's error from a number, source and description.
 */
#include "database/dberror.h"

DbError::DbError(long number, const QString &source, const QString &description)
    : std::runtime_error(description.toStdString()), m_number(number), m_source(source),
      m_description(description)
{
}

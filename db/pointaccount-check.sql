-- Whether the stores' kept point accounts (db/pointaccount.sql) still hold
-- their rows' sums. Prints nothing on a sound database; otherwise what is
-- wrong: a load that did not complete or a trigger gone (the programs then
-- sum the rows, or the accounts drift), and each store whose kept account
-- differs from the sum of its rows (writes that pass the triggers:
-- TRUNCATE, a table restored from a dump, a foreign key's cascade, a trigger
-- dropped for a while). Running db/pointaccount.sql again puts them right.
-- A database without the account tables (never loaded, or dropped) gets one
-- line saying so: the programs sum its rows.
--
-- Reads only, without locks: each statement sees one moment of the tables,
-- so the tills may go on working meanwhile.

DELIMITER //

BEGIN NOT ATOMIC
  IF (SELECT COUNT(*) FROM information_schema.TABLES
       WHERE TABLE_SCHEMA = DATABASE()
         AND TABLE_NAME IN ('office_point_account', 'office_point_account_state')) < 2 THEN
    SELECT 'the stores'' point accounts are not kept in this database (the programs sum the rows)' AS note;
  ELSE
    SELECT 'the last run of db/pointaccount.sql did not complete' AS problem
      FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM office_point_account_state);

    SELECT CONCAT('trigger ', need.name, ' is missing') AS problem
      FROM (SELECT 't_sale_point_account_insert' AS name UNION ALL SELECT 't_sale_point_account_update'
            UNION ALL SELECT 't_sale_point_account_delete' UNION ALL SELECT 't_point_point_account_insert'
            UNION ALL SELECT 't_point_point_account_update' UNION ALL SELECT 't_point_point_account_delete') AS need
     WHERE NOT EXISTS (SELECT 1 FROM information_schema.TRIGGERS t
                        WHERE t.TRIGGER_SCHEMA = DATABASE() AND t.TRIGGER_NAME = need.name);

    SELECT c_office, kept, from_rows FROM (
      SELECT o.c_office, IFNULL(a.points, 0) AS kept,
             (SELECT IFNULL(SUM(CAST(p.spoint AS DECIMAL(38,10))), 0) FROM t_point p WHERE p.c_office = o.c_office)
             + (SELECT IFNULL(SUM(CAST(s.upoint AS DECIMAL(38,10)) - CAST(s.spoint AS DECIMAL(38,10))
                                  - CAST(s.vpoint AS DECIMAL(38,10))), 0)
                  FROM t_sale s WHERE s.c_office = o.c_office) AS from_rows
        FROM (SELECT c_office FROM t_point UNION SELECT c_office FROM t_sale
              UNION SELECT c_office FROM office_point_account) AS o
        LEFT JOIN office_point_account a ON a.c_office = o.c_office
       WHERE o.c_office IS NOT NULL
    ) AS stores
     WHERE kept <> from_rows
     ORDER BY c_office;
  END IF;
END//

DELIMITER ;

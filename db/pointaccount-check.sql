-- Whether the stores' kept point accounts (db/pointaccount.sql) still hold
-- their rows' sums. Prints nothing on a sound database; otherwise what is
-- wrong: a load that did not complete, rows put into the account table or
-- a completion row written other than by the load (a restore of the rows
-- alone), a trigger gone (the programs then sum the rows, or the accounts
-- drift), and each store whose kept account
-- differs from the sum of its rows (writes that pass the triggers:
-- TRUNCATE, a table restored from a dump, a foreign key's cascade, a trigger
-- dropped for a while). Running db/pointaccount.sql again puts them right.
-- A database without the account tables (never loaded, or both dropped)
-- gets one line saying so: the programs sum its rows. One of the two
-- missing, or an account table made again since the load (restored from a
-- backup, rebuilt), is named: the programs sum the rows until the file runs
-- again.
--
-- Reads only, without locks: each statement sees one moment of the tables,
-- so the tills may go on working meanwhile.

DELIMITER //

BEGIN NOT ATOMIC
  DECLARE account, state BOOLEAN;
  SET account = EXISTS(SELECT 1 FROM information_schema.TABLES
                        WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'office_point_account'),
      state = EXISTS(SELECT 1 FROM information_schema.TABLES
                      WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'office_point_account_state');
  IF NOT account AND NOT state THEN
    SELECT 'the stores'' point accounts are not kept in this database (the programs sum the rows)' AS note;
  ELSEIF NOT account OR NOT state THEN
    SELECT CONCAT(IF(account, 'office_point_account_state', 'office_point_account'),
                  ' is missing (the programs sum the rows until db/pointaccount.sql runs again)') AS problem;
  ELSE
    -- The completion row as the load writes it says 2.
    SELECT CASE
             WHEN NOT EXISTS (SELECT 1 FROM office_point_account_state) THEN
               'the last run of db/pointaccount.sql did not complete, or office_point_account went missing since '
               'or had rows put in other than by the triggers (restored from a dump): the programs sum the rows '
               'until it runs again'
             WHEN EXISTS (SELECT 1 FROM office_point_account_state WHERE complete = 1) THEN
               'office_point_account_state was written by an earlier version of db/pointaccount.sql, which let '
               'restored rows pass: the programs sum the rows until the file runs again'
             ELSE
               'office_point_account_state holds a row db/pointaccount.sql did not write (restored from a dump, or '
               'written by hand): the programs sum the rows until the file runs again'
           END AS problem
      FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM office_point_account_state WHERE complete = 2);

    -- The account table's mark (the row of store -2147483648), written by
    -- the load's last step, is the second the server made the table.
    SELECT IF(mark IS NULL,
              'office_point_account holds no mark of a completed db/pointaccount.sql (loaded by an earlier '
              'version of the file, emptied, or restored from a backup): the programs sum the rows until the file '
              'runs again',
              'office_point_account was made again since db/pointaccount.sql filled it (restored from a backup, '
              'or rebuilt by ALTER or OPTIMIZE): the programs sum the rows until the file runs again') AS problem
      FROM (SELECT (SELECT points FROM office_point_account WHERE c_office = -2147483648) AS mark,
                   (SELECT UNIX_TIMESTAMP(CREATE_TIME) FROM information_schema.TABLES
                     WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'office_point_account') AS made) AS m
     WHERE NOT IFNULL(mark = made, FALSE)
       AND (mark IS NOT NULL OR EXISTS (SELECT 1 FROM office_point_account_state));

    SELECT CONCAT('trigger ', need.name, ' is missing') AS problem
      FROM (SELECT 't_sale_point_account_insert' AS name UNION ALL SELECT 't_sale_point_account_update'
            UNION ALL SELECT 't_sale_point_account_delete' UNION ALL SELECT 't_point_point_account_insert'
            UNION ALL SELECT 't_point_point_account_update' UNION ALL SELECT 't_point_point_account_delete'
            UNION ALL SELECT 'office_point_account_guard_insert'
            UNION ALL SELECT 'office_point_account_state_guard_insert'
            UNION ALL SELECT 'office_point_account_state_guard_update') AS need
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
       WHERE o.c_office IS NOT NULL AND o.c_office <> -2147483648
    ) AS stores
     WHERE kept <> from_rows
     ORDER BY c_office;
  END IF;
END//

DELIMITER ;
